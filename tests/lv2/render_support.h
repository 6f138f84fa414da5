// The oracle (the processor itself, one compute over the whole signal, in
// the perform routine's floating-point mode) and the block patterns the
// plugins are run with.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "hostglue/fp_mode.h"
#include "tests/support/bits.h"

using Signals = std::array<std::vector<float>, 11>;

// Block lengths a host might use, 0 and odd sizes included; repeated to
// cover any length.
inline const std::vector<int>& blockPattern() {
  static const std::vector<int> pattern = {0, 1, 2, 63, 64, 0, 1000, 4097, 5, 256, 257, 333};
  return pattern;
}

// Calls f(offset, length) for consecutive blocks of the pattern covering
// `total` frames.
template <class F>
void forEachBlock(int total, F f) {
  int pos = 0;
  for (size_t b = 0; pos < total; ++b) {
    int n = blockPattern()[b % blockPattern().size()];
    if (n > total - pos) n = total - pos;
    f(pos, n);
    pos += n;
  }
}

template <class Processor>
std::vector<float> oracleRender(int rate, Signals in) {
  const int length = static_cast<int>(in[0].size());
  std::vector<float> out(length, 0.0f);
  fpmode::Scoped mode(true);
  Processor p;
  p.init(rate);
  float* inputs[11];
  for (int k = 0; k < 11; ++k) inputs[k] = in[k].data();
  float* outputs[1] = {out.data()};
  p.compute(length, inputs, outputs);
  return out;
}

// Sample by sample by bit pattern; the first few differences are reported.
inline void expectSameBits(const std::vector<float>& expected, const std::vector<float>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  int mismatches = 0;
  for (size_t i = 0; i < expected.size() && mismatches < 5; ++i) {
    if (bitsOf(expected[i]) != bitsOf(actual[i])) {
      ADD_FAILURE() << "sample " << i << ": expected " << expected[i] << " got " << actual[i];
      ++mismatches;
    }
  }
}

// Clears the flush bits for a scope, so a plugin that did not set them
// would compute differently from the oracle.
class WithoutFlushToZero {
 public:
  WithoutFlushToZero() { fpmode::write(fpmode::read() & ~fpmode::kFlushBits); }

 private:
  fpmode::Scoped saved_;
};
