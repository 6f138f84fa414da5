// The table oscillator step on one float, for tools and tests: wrap a phase
// into [0, 1), then read the sine table with linear interpolation. The
// voices take the same step on lanes (contracts/phase_step-inl.h).
#pragma once

#include <cmath>

#include "contracts/sine_table.h"

namespace movra {

// t - floor(t). The two results that leave [0, 1) -- exactly 1.0 (from a t
// just below zero) and not-a-number (from non-finite input) -- become 0, so
// the lookup stays in the table and the oscillator recovers on the next
// finite increment instead of staying NaN for ever.
inline float wrapPhase(float t) {
  const float phase = t - std::floor(t);
  return phase < 1.0f ? phase : 0.0f;
}

// Interpolated lookup at a phase in [0, 1): reads entries k and k+1 <= 65536.
inline float sineLookup(const float* table, float phase) {
  const float x = phase * 65536.0f;
  const int k = static_cast<int>(x);
  const float f = x - std::floor(x);
  return table[k] + ((table[k + 1] - table[k]) * f);
}

}  // namespace movra
