#include "contracts/sine_table.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "contracts/table_oscillator.h"
#include "tests/support/bits.h"
#include "tests/support/sha256.h"

namespace {

// The correctly rounded single-precision sine of a float argument.
float roundedSine(float x) {
  return static_cast<float>(std::sin(static_cast<double>(x)));
}

class SineTableTest : public ::testing::Test {
 protected:
  void SetUp() override { movra::fillSineTable(table.data()); }
  std::vector<float> table = std::vector<float>(movra::kSineTableSize);
};

TEST_F(SineTableTest, NamedEntriesHaveExactValues) {
  const float pi = floatOfBits(0x40490FDBu);
  const float twoPi = floatOfBits(0x40C90FDBu);
  EXPECT_BITS_EQ(0.0f, table[0]);
  EXPECT_BITS_EQ(1.0f, table[16384]);
  EXPECT_BITS_EQ(-1.0f, table[49152]);
  EXPECT_BITS_EQ(roundedSine(pi), table[32768]);
  EXPECT_NEAR(-8.74e-8, table[32768], 1e-10);
  // The guard entry follows the rule, it is not a copy of entry 0.
  EXPECT_BITS_EQ(roundedSine(twoPi), table[65536]);
  EXPECT_NEAR(1.75e-7, table[65536], 1e-9);
  // The step constant is single-precision 2*pi / 65536, bit pattern 0x38C90FDB.
  EXPECT_BITS_EQ(roundedSine(floatOfBits(0x38C90FDBu)), table[1]);
  EXPECT_BITS_EQ(roundedSine(1000.0f * floatOfBits(0x38C90FDBu)), table[1000]);
}

// All 65537 entries, as little-endian bytes, against the digest of the
// correctly rounded table (each entry checked once to be the float nearest
// the sine, against a 200-bit evaluation). The table does not depend on the
// C library's sinf (glibc's is one unit off at 890 entries), so this digest
// holds on every architecture and C library.
TEST_F(SineTableTest, AllEntriesHashToTheCorrectlyRoundedTable) {
  EXPECT_EQ(sampleDigest(table),
            "74d57973f221c893cf0766447cc90c54c363f95aba61d3b0369dda9aeda8d6de");
}

TEST_F(SineTableTest, SecondFillIsBitIdentical) {
  std::vector<float> again(table);
  movra::fillSineTable(again.data());
  for (int i = 0; i < movra::kSineTableSize; ++i) {
    ASSERT_EQ(bitsOf(table[i]), bitsOf(again[i])) << "entry " << i;
  }
}

struct WrapCase {
  float t;
  float phase;
};

TEST(WrapPhaseTest, WrapsIntoUnitInterval) {
  const float inf = std::numeric_limits<float>::infinity();
  const WrapCase cases[] = {
      {0.0f, 0.0f},
      {0.5f, 0.5f},
      {-0.25f, 0.75f},
      {1.0f, 0.0f},
      {1.25f, 0.25f},
      {-1.75f, 0.25f},
      {1.0f - 0x1p-24f, 1.0f - 0x1p-24f},
      // t - floor(t) rounds to exactly 1.0 here; stored as 0.
      {-0x1p-25f, 0.0f},
      {-0x1p-30f, 0.0f},
      // Non-finite input gives no phase; stored as 0.
      {std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {inf, 0.0f},
      {-inf, 0.0f},
  };
  for (const WrapCase& c : cases) {
    EXPECT_BITS_EQ(c.phase, movra::wrapPhase(c.t)) << "t = " << c.t;
  }
}

TEST_F(SineTableTest, LookupInterpolatesBetweenNeighbours) {
  EXPECT_BITS_EQ(0.0f, movra::sineLookup(table.data(), 0.0f));
  EXPECT_BITS_EQ(1.0f, movra::sineLookup(table.data(), 0.25f));
  // The largest phase below 1 reads the guard entry with f = 0.99609375.
  const float expected = table[65535] + ((table[65536] - table[65535]) * 0.99609375f);
  EXPECT_BITS_EQ(expected, movra::sineLookup(table.data(), 1.0f - 0x1p-24f));
  const float half = table[3] + ((table[4] - table[3]) * 0.5f);
  EXPECT_BITS_EQ(half, movra::sineLookup(table.data(), 3.5f / 65536.0f));
}

TEST_F(SineTableTest, QuarterIncrementsVisitTheFourQuadrants) {
  struct Run {
    float increment;
    std::vector<float> phases;
    std::vector<int> entries;
  };
  const Run runs[] = {
      {0.25f, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f}, {16384, 32768, 49152, 0, 16384}},
      {-0.25f, {0.75f, 0.5f, 0.25f, 0.0f, 0.75f}, {49152, 32768, 16384, 0, 49152}},
      {1.25f, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f}, {16384, 32768, 49152, 0, 16384}},
  };
  for (const Run& run : runs) {
    float phase = 0.0f;
    for (size_t n = 0; n < run.phases.size(); ++n) {
      phase = movra::wrapPhase(run.increment + phase);
      EXPECT_BITS_EQ(run.phases[n], phase) << "increment " << run.increment << " step " << n;
      EXPECT_BITS_EQ(table[run.entries[n]], movra::sineLookup(table.data(), phase));
    }
  }
}

}  // namespace
