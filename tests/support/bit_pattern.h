// The bit pattern of a float and back, for exact comparison. Free of any
// test framework, so the fuzz targets use it too.
#pragma once

#include <cstdint>
#include <cstring>

inline std::uint32_t bitsOf(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

inline float floatOfBits(std::uint32_t u) {
  float v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}
