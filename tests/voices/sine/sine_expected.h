// What every host's smoke test expects of sine~ for constant inputs: its
// processor's samples, computed here in one call with the flush mode set as
// hosts set it, and a check that they are the sine they claim to be.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hostglue/fp_mode.h"
#include "tests/support/bit_pattern.h"
#include "tests/voices/sine/voice.h"

namespace sinetest {

inline std::vector<float> expectedSamples(int rate, float freq, float amp, int length) {
  const fpmode::Scoped mode(true);
  const size_t n = static_cast<size_t>(length);
  std::vector<float> in0(n, freq), in1(n, amp), out(n, 0.0f);
  float* inputs[] = {in0.data(), in1.data()};
  float* outputs[] = {out.data()};
  sine::mydsp p;
  p.init(rate);
  p.compute(length, inputs, outputs);
  // The table sine's own error, the interpolation and a phase that drifts by
  // its rounding (a few 1e-5 of a cycle over these lengths), stays below
  // this; a wrong frequency, amplitude or phase does not.
  for (int i = 0; i < length; ++i) {
    const double ideal = amp * std::sin(2.0 * M_PI * freq * double(i) / rate);
    EXPECT_NEAR(out[static_cast<size_t>(i)], ideal, 2e-3 * amp) << "sample " << i;
  }
  return out;
}

// Sample by sample, by bit pattern; the first few differences reported.
inline void expectSameBits(const std::vector<float>& expected, const std::vector<float>& actual,
                           const char* host) {
  ASSERT_EQ(expected.size(), actual.size()) << host;
  int mismatches = 0;
  for (size_t i = 0; i < expected.size() && mismatches < 5; ++i) {
    if (bitsOf(expected[i]) != bitsOf(actual[i])) {
      ADD_FAILURE() << host << ": sample " << i << " expected " << expected[i] << " got "
                    << actual[i];
      ++mismatches;
    }
  }
}

}  // namespace sinetest
