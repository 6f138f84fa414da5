// The two known ways in which output differs between architectures, pinned
// with both results. Each architecture keeps its native arithmetic here
// (making them agree would cost the voices a fix-up per sample), and no such
// input is in the golden table.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "hostglue/fp_mode.h"
#include "tests/golden/golden_cases.h"
#include "tests/golden/golden_render.h"
#include "tests/support/bits.h"

namespace {

#if defined(__SSE__)
constexpr bool kX86 = true;
#elif defined(__aarch64__)
constexpr bool kX86 = false;
#else
#error "no known results for this architecture"
#endif

// selvan~ at 44100 Hz with the carrier at a quarter of the rate: the carrier
// runs 1, -8.7e-8, -1, 0, ... and the output is (in3 * in4) times it.
golden::Case quarterRateSelvan(float in3, float in4) {
  golden::Case c{"difference", golden::Voice::kSelvan, 44100.0f, 64, 8, {}};
  c.inlets[0] = {{{0, 11025.0f, 0.0f}}};
  c.inlets[1] = {{{0, 1.0f, 0.0f}}};
  c.inlets[3] = {{{0, in3, 0.0f}}};
  c.inlets[4] = {{{0, in4, 0.0f}}};
  return c;
}

struct DifferenceCase {
  const char* what;
  golden::Case render;
  uint32_t x86[4];    // x86-64 and i386 (SSE arithmetic)
  uint32_t arm64[4];  // aarch64
};

void PrintTo(const DifferenceCase& c, std::ostream* os) {
  *os << c.what;
}

class PlatformDifference : public testing::TestWithParam<DifferenceCase> {};

TEST_P(PlatformDifference, EachArchitectureGivesItsOwnResult) {
  const DifferenceCase& c = GetParam();
  std::string error;
  const std::vector<float> out = golden::render(c.render, &error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(out.size(), 8u);
  const uint32_t* expected = kX86 ? c.x86 : c.arm64;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(expected[i % 4], bitsOf(out[i])) << c.what << ", sample " << i;
  }
}

const float kInf = std::numeric_limits<float>::infinity();

const DifferenceCase kCases[] = {
    // 0.568573 * 2.0674466e-38 lies just below FLT_MIN and rounds up to it.
    // x86 detects tininess after rounding and keeps FLT_MIN; arm64's flush-
    // to-zero looks before rounding and gives 0.
    {"product just below FLT_MIN",
     quarterRateSelvan(0.568572998046875f, 2.0674466072567772e-38f),
     {0x00800000, 0x80000000, 0x80800000, 0x00000000},
     {0x00000000, 0x80000000, 0x80000000, 0x00000000}},
    // inf * 0 makes a new NaN: x86's default NaN is negative, arm64's positive.
    {"NaN made by the arithmetic",
     quarterRateSelvan(kInf, 1.0f),
     {0x7F800000, 0xFF800000, 0xFF800000, 0xFFC00000},
     {0x7F800000, 0xFF800000, 0xFF800000, 0x7FC00000}},
    // An input NaN alone in an operation passes through with its payload,
    // quietened, on both.
    {"quiet input NaN",
     quarterRateSelvan(floatOfBits(0x7FC00123), 1.0f),
     {0x7FC00123, 0x7FC00123, 0x7FC00123, 0x7FC00123},
     {0x7FC00123, 0x7FC00123, 0x7FC00123, 0x7FC00123}},
    {"signalling input NaN",
     quarterRateSelvan(2.0f, floatOfBits(0xFF800001)),
     {0xFFC00001, 0xFFC00001, 0xFFC00001, 0xFFC00001},
     {0xFFC00001, 0xFFC00001, 0xFFC00001, 0xFFC00001}},
};

std::string differenceName(const testing::TestParamInfo<DifferenceCase>& info) {
  static const char* const kNames[] = {"TinyProductRoundsUp", "MadeNaN", "QuietNaNInput",
                                       "SignallingNaNInput"};
  return kNames[info.index];
}

INSTANTIATE_TEST_SUITE_P(KnownDifferences, PlatformDifference, testing::ValuesIn(kCases),
                         differenceName);

// The same product alone: with flush-to-zero the architectures differ, in the
// default mode both round to FLT_MIN.
TEST(PlatformDifference, TinyProductAloneUnderBothModes) {
  volatile float a = 0.568572998046875f;
  volatile float b = 2.0674466072567772e-38f;
  const float flt_min = std::numeric_limits<float>::min();
  {
    const fpmode::Scoped mode(false);
    fpmode::write(fpmode::read() & ~fpmode::kFlushBits);
    EXPECT_BITS_EQ(flt_min, a * b);
  }
  {
    const fpmode::Scoped mode(true);
    EXPECT_BITS_EQ(kX86 ? flt_min : 0.0f, a * b);
  }
}

}  // namespace
