// A voice's processor run directly on the inputs a render gave it, in calls of
// the server's block size, with flush-to-zero set as every host sets it.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "hostglue/fp_mode.h"

namespace sctest {

using Inputs = std::array<std::vector<float>, 11>;

// Inputs all `frames` long, each held at one value.
inline Inputs heldInputs(const std::array<float, 11>& values, long frames) {
  Inputs in;
  for (int k = 0; k < 11; ++k) in[k].assign(size_t(frames), values[k]);
  return in;
}

template <class Processor>
std::vector<float> processorOutput(int rate, const Inputs& in, int block) {
  const fpmode::Scoped mode(true);
  const long frames = long(in[0].size());
  Processor p;
  p.init(rate);
  std::vector<float> out(size_t(frames), 0.0f);
  for (long start = 0; start < frames; start += block) {
    const int length = int(std::min<long>(block, frames - start));
    float* inputs[11];
    for (int k = 0; k < 11; ++k) inputs[k] = const_cast<float*>(in[k].data()) + start;
    float* outputs[1] = {out.data() + start};
    p.compute(length, inputs, outputs);
  }
  return out;
}

}  // namespace sctest
