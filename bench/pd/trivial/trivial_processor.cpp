/*
 * Copies input 0 to output 0 and reads no other input.
 */
#include "bench/pd/trivial/trivial_processor.h"

namespace trivial {

void mydsp::compute(int count, float** inputs, float** outputs) {
  const float* in = inputs[0];
  float* out = outputs[0];
  for (int i = 0; i < count; ++i) out[i] = in[i];
}

}  // namespace trivial
