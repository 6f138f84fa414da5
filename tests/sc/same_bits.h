// Two sample streams compared by bit pattern, the first few differences
// reported.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/bits.h"

namespace sctest {

inline void expectSameBits(const std::vector<float>& expected, const std::vector<float>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  int reported = 0;
  for (size_t i = 0; i < expected.size() && reported < 5; ++i) {
    if (bitsOf(expected[i]) != bitsOf(actual[i])) {
      ADD_FAILURE() << "sample " << i << ": processor " << expected[i] << " (0x" << std::hex
                    << bitsOf(expected[i]) << "), scsynth " << actual[i] << " (0x"
                    << bitsOf(actual[i]) << std::dec << ")";
      ++reported;
    }
  }
}

}  // namespace sctest
