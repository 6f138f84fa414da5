// One cycle of sine in 65536 steps plus a guard entry, so that interpolation
// at the end of the cycle reads entry 65536 instead of wrapping the index.
#pragma once

namespace movra {

constexpr int kSineSteps = 65536;
constexpr int kSineTableSize = kSineSteps + 1;

// Entry i = the correctly rounded single-precision sine of float(i) * c,
// c = single-precision 2*pi / 65536.
void fillSineTable(float* table);

}  // namespace movra
