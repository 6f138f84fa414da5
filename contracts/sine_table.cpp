#include "contracts/sine_table.h"

#include <cmath>

namespace movra {

void fillSineTable(float* table) {
  // Single-precision 2*pi divided exactly by 65536: bit pattern 0x38C90FDB.
  const float c = 6.28318548f / 65536.0f;
  for (int i = 0; i < kSineTableSize; ++i) {
    const float x = static_cast<float>(i) * c;
    table[i] = std::sin(x);
  }
}

}  // namespace movra
