/*
 * Computes both processors' blocks in loops that read in[0] again for each sample.
 */
#include "tests/pd/alias_processor/alias_processor.h"

namespace aliastest {

void mydsp::compute(int count, float** inputs, float** outputs) {
  const float* in = inputs[0];
  float* out = outputs[0];
  // In place, {3, 5} becomes {0, 5} instead of {0, 2}.
  for (int i = 0; i < count; ++i) out[i] = in[i] - in[0];
}

void widedsp::compute(int count, float** inputs, float** outputs) {
  const float* in = inputs[0];
  for (int o = 0; o < kOutputs; ++o) {
    float* out = outputs[o];
    for (int i = 0; i < count; ++i) out[i] = in[i] - in[0];
  }
}

}  // namespace aliastest
