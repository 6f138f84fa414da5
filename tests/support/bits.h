// Exact float comparison by bit pattern.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

inline uint32_t bitsOf(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

inline float floatOfBits(uint32_t u) {
  float v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// Equal bit patterns, with both values printed on failure.
#define EXPECT_BITS_EQ(expected, actual) \
  EXPECT_EQ(bitsOf(expected), bitsOf(actual)) << "expected " << (expected) << " got " << (actual)
