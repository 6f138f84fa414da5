// The flush bits take effect on every architecture we build for: subnormal
// results become zero and subnormal operands read as zero, and the default
// mode keeps both.
#include "hostglue/fp_mode.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/bits.h"

namespace {

TEST(FpMode, FlushBitsZeroSubnormalResultsAndOperands) {
  volatile float small = 1e-20f;
  volatile float subnormal = floatOfBits(0x00000010);
  volatile float one = 1.0f;
  {
    const fpmode::Scoped mode;
    fpmode::write(fpmode::read() & ~fpmode::kFlushBits);
    EXPECT_FALSE(fpmode::flushToZeroSet());
    EXPECT_EQ(0x000116C2u, bitsOf(small * small));  // 1e-40, subnormal
    EXPECT_EQ(0x00000010u, bitsOf(subnormal * one));
  }
  {
    const fpmode::Scoped mode(true);
    EXPECT_TRUE(fpmode::flushToZeroSet());
    EXPECT_EQ(0u, bitsOf(small * small));
    EXPECT_EQ(0u, bitsOf(subnormal * one));
    EXPECT_EQ(0u, bitsOf(subnormal + subnormal));
  }
}

TEST(FpMode, ScopedRestoresTheWholeRegister) {
  const uint64_t before = fpmode::read();
  {
    const fpmode::Scoped mode(true);
    EXPECT_EQ(fpmode::read(), before | fpmode::kFlushBits);
  }
  EXPECT_EQ(fpmode::read(), before);
}

}  // namespace
