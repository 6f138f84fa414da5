#include "contracts/sine_table.h"

#include <cmath>

namespace movra {

void fillSineTable(float* table) {
  // Single-precision 2*pi divided exactly by 65536: bit pattern 0x38C90FDB.
  const float c = 6.28318548f / 65536.0f;
  for (int i = 0; i < kSineTableSize; ++i) {
    const float x = static_cast<float>(i) * c;
    // The correctly rounded sine of the float x: computed in double and
    // rounded once, so the table is the same whatever the C library (the
    // single-precision sinf of some libraries is one unit off in places).
    table[i] = static_cast<float>(std::sin(static_cast<double>(x)));
  }
}

}  // namespace movra
