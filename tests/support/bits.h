// Exact float comparison by bit pattern.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/bit_pattern.h"

// Equal bit patterns, with both values printed on failure.
#define EXPECT_BITS_EQ(expected, actual) \
  EXPECT_EQ(bitsOf(expected), bitsOf(actual)) << "expected " << (expected) << " got " << (actual)
