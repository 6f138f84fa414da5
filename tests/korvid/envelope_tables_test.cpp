/*
 * Checks the lookup tables that mydsp holds as static members: nine envelopes made of straight
 * segments, and one sine table. The fixture fills them before each of its tests, which then
 * compare single entries, shared ranges and the whole sine table with expected values, nearly
 * always by bit pattern. The last test goes without the fixture and lets init do the filling, then
 * checks that further inits leave the contents unchanged. Since the tables belong to the class and
 * not to an instance, whatever fills them in a process is seen by every later test in it.
 */
#include <type_traits>
#include <vector>

#include "tests/support/bits.h"
#include "voices/korvid/korvid.h"

namespace {

using korvid::mydsp;

// Outside the class the tables can be read, never written.
static_assert(std::is_const<std::remove_pointer_t<std::decay_t<decltype(mydsp::ftbl0)>>>::value &&
                  std::is_const<std::remove_pointer_t<std::decay_t<decltype(mydsp::ftbl9)>>>::value,
              "korvid's tables are read-only");

// Position i holds ftbl i, so a table number in the lists below serves directly as an index. ftbl9
// stays out because it has another length.
const float* const kTables[korvid::kEnvelopeCount] = {
    mydsp::ftbl0, mydsp::ftbl1, mydsp::ftbl2, mydsp::ftbl3, mydsp::ftbl4,
    mydsp::ftbl5, mydsp::ftbl6, mydsp::ftbl7, mydsp::ftbl8,
};

// All ten tables, flattened, for bit-for-bit comparison of two builds.
std::vector<float> snapshot() {
  // Copies the values rather than keeping pointers: the tables are static, so pointers taken
  // before and after an init would compare a table with itself.
  std::vector<float> all;
  for (const float* t : kTables) all.insert(all.end(), t, t + korvid::kEnvelopeSize);
  all.insert(all.end(), mydsp::ftbl9, mydsp::ftbl9 + movra::kSineTableSize);
  return all;
}

// The size check comes first because the loop indexes b by the length of a. A failed ASSERT
// returns from this helper only, and the calling test goes on.
void expectSameBits(const std::vector<float>& a, const std::vector<float>& b) {
  ASSERT_EQ(a.size(), b.size());
  // Comparing bits tells 0.0f from -0.0f, which == would treat as equal. The loop stops at the
  // first difference, so a wholly wrong table gives one message rather than thousands.
  for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(bitsOf(a[i]), bitsOf(b[i])) << "flat entry " << i;
}

class EnvelopeTables : public ::testing::Test {
 protected:
  // Filling here lets each test run alone or in any order, without relying on an earlier test or
  // on init.
  void SetUp() override { mydsp::fillTables(); }
};

// The table number must be 0 to 8, since it is looked up in kTables.
struct Entry {
  int table;
  int index;
  float value;
};

// Single-precision results of the segment formulas as grouped; nine
// significant digits identify each float exactly.
const Entry kCheckpoints[] = {
    {0, 0, 1.0f},
    {0, 5, 0.772727251f},
    {0, 10, 0.545454502f},
    {0, 11, 0.5f},
    {0, 12, 0.482142866f},
    {0, 24, 0.267857164f},
    {0, 25, 0.25f},
    {0, 49, 0.105999991f},
    {0, 50, 0.100000001f},
    {0, 75, 0.0500000007f},
    {0, 99, 0.00200000033f},
    {0, 100, 3.7252903e-09f},

    {1, 0, 0.0f},
    {1, 7, 0.0466666669f},
    {1, 15, 0.100000001f},
    {1, 29, 0.473333359f},
    {1, 30, 0.5f},
    {1, 40, 0.949999988f},
    {1, 45, 0.974999964f},
    {1, 50, 1.0f},
    {1, 60, 0.959999979f},
    {1, 70, 0.5f},
    {1, 85, 0.100000001f},
    {1, 99, 0.00666666776f},
    {1, 100, -7.4505806e-09f},

    {2, 0, 1.0f},
    {2, 3, 0.460000038f},
    {2, 5, 0.100000001f},
    {2, 9, 0.0359999985f},
    {2, 10, 0.0199999996f},
    {2, 17, 0.0106666656f},
    {2, 24, 0.00133333169f},
    {2, 25, 0.0f},
    {2, 60, 0.0f},
    {2, 100, 0.0f},

    {3, 0, 1.0f},
    {3, 6, 0.875f},
    {3, 12, 0.75f},
    {3, 13, 0.769230783f},
    {3, 25, 1.0f},
    {3, 37, 0.639999986f},
    {3, 50, 0.25f},
    {3, 75, 0.0500000007f},
    {3, 99, 0.00200000033f},
    {3, 100, 3.7252903e-09f},

    {4, 0, 0.0f},
    {4, 6, 0.230769247f},
    {4, 13, 0.5f},
    {4, 20, 0.705882311f},
    {4, 30, 1.0f},
    {4, 45, 0.600000024f},
    {4, 60, 0.200000003f},
    {4, 74, 0.0506666601f},
    {4, 75, 0.0399999991f},
    {4, 80, 0.0320000015f},
    {4, 99, 0.00160000077f},
    {4, 100, 0.0f},

    {5, 0, 0.0f},
    {5, 9, 0.0180000011f},
    {5, 10, 0.0199999996f},
    {5, 15, 0.100000001f},
    {5, 25, 0.5f},
    {5, 30, 0.949999988f},
    {5, 31, 0.966666639f},
    {5, 33, 1.0f},
    {5, 34, 0.99925375f},
    {5, 66, 0.975373149f},
    {5, 99, 0.950746298f},
    {5, 100, 0.949999988f},

    {6, 0, 0.0f},
    {6, 10, 0.0199999996f},
    {6, 30, 0.949999988f},
    {6, 33, 1.0f},
    {6, 34, 0.999038458f},
    {6, 59, 0.975000024f},
    {6, 85, 0.949999988f},
    {6, 88, 0.919999957f},
    {6, 90, 0.899999976f},
    {6, 91, 0.729999959f},
    {6, 95, 0.0500000007f},
    {6, 99, 0.00999999791f},
    {6, 100, 0.0f},

    {7, 0, 0.5f},
    {7, 10, 0.75f},
    {7, 20, 1.0f},
    {7, 31, 0.670000076f},
    {7, 50, 0.100000001f},
    {7, 75, 0.0199999996f},
    {7, 87, 0.0104f},
    {7, 99, 0.000800000504f},
    {7, 100, 0.0f},

    {8, 0, 1.0f},
    {8, 13, 0.610000014f},
    {8, 25, 0.25f},
    {8, 37, 0.178000003f},
    {8, 50, 0.100000001f},
    {8, 75, 0.0500000007f},
    {8, 99, 0.00200000033f},
    {8, 100, 3.7252903e-09f},
};

// For example, ftbl0 falls from 0.5 at 11 to 0.25 at 25, so entry 12 is 0.5 - 0.25 / 14, about
// 0.482143. Exact bits matter at the ends too: ftbl0[100] is a rounding residue of 3.7252903e-09,
// which a comparison with a tolerance would not tell from 0.
TEST_F(EnvelopeTables, CheckpointEntriesAreBitExact) {
  for (const Entry& e : kCheckpoints) {
    SCOPED_TRACE(::testing::Message() << "ftbl" << e.table << "[" << e.index << "]");
    EXPECT_BITS_EQ(e.value, kTables[e.table][e.index]);
  }
}

// At a breakpoint shared by two segments the one that starts there owns the
// entry, which is then the breakpoint's value exactly; the segment ending
// there would give e.g. 0.099999994 at ftbl0[50] or 0.999999881 at ftbl4[30].
const Entry kInteriorBreakpoints[] = {
    {0, 11, 0.5f},  {0, 25, 0.25f}, {0, 50, 0.1f},  {0, 75, 0.05f}, {1, 15, 0.1f},  {1, 30, 0.5f},
    {1, 40, 0.95f}, {1, 50, 1.0f},  {1, 60, 0.96f}, {1, 70, 0.5f},  {1, 85, 0.1f},  {2, 5, 0.1f},
    {2, 10, 0.02f}, {2, 25, 0.0f},  {3, 12, 0.75f}, {3, 25, 1.0f},  {3, 50, 0.25f}, {3, 75, 0.05f},
    {4, 13, 0.5f},  {4, 30, 1.0f},  {4, 60, 0.2f},  {4, 75, 0.04f}, {5, 10, 0.02f}, {5, 15, 0.1f},
    {5, 25, 0.5f},  {5, 30, 0.95f}, {5, 33, 1.0f},  {6, 10, 0.02f}, {6, 15, 0.1f},  {6, 25, 0.5f},
    {6, 30, 0.95f}, {6, 33, 1.0f},  {6, 85, 0.95f}, {6, 90, 0.9f},  {6, 95, 0.05f}, {7, 20, 1.0f},
    {7, 50, 0.1f},  {7, 75, 0.02f}, {8, 25, 0.25f}, {8, 50, 0.1f},  {8, 75, 0.05f},
};

TEST_F(EnvelopeTables, InteriorBreakpointBelongsToTheSegmentStartingThere) {
  for (const Entry& e : kInteriorBreakpoints) {
    SCOPED_TRACE(::testing::Message() << "ftbl" << e.table << "[" << e.index << "]");
    EXPECT_BITS_EQ(e.value, kTables[e.table][e.index]);
  }
}

// Both first and last are included in the range: 0 to 33 covers 34 entries.
struct SameRange {
  int a;
  int b;
  int first;
  int last;
};

TEST_F(EnvelopeTables, TablesShareTheirCommonPieces) {
  // ftbl8 follows ftbl0 from 25 on; ftbl3 ends like ftbl0; ftbl5 and ftbl6
  // share their rise.
  const SameRange same[] = {{8, 0, 25, 100}, {3, 0, 75, 100}, {5, 6, 0, 33}};
  for (const SameRange& r : same) {
    for (int i = r.first; i <= r.last; ++i) {
      EXPECT_BITS_EQ(kTables[r.a][i], kTables[r.b][i])
          << "ftbl" << r.a << " vs ftbl" << r.b << " at " << i;
    }
  }
  // Past the shared rise both tables fall from 1 to 0.95, ftbl5 by entry 100 and ftbl6 by entry
  // 85. The first step down is therefore 0.05 / 67 in one and 0.05 / 52 in the other, which gives
  // these two values.
  EXPECT_BITS_EQ(0.99925375f, mydsp::ftbl5[34]);
  EXPECT_BITS_EQ(0.999038458f, mydsp::ftbl6[34]);
  // ftbl2 has ended by entry 25 and stays at positive zero; a -0.0f here would fail the bit
  // comparison.
  for (int i = 25; i <= 100; ++i) EXPECT_BITS_EQ(0.0f, mydsp::ftbl2[i]) << "ftbl2 at " << i;
}

TEST_F(EnvelopeTables, FactoredSegmentDiffersFromFallingForm) {
  // ftbl4's last piece is ((d * -0.04) + 1) * 0.04; the falling grouping
  // ((d * -0.04) * 0.04) + 0.04 gives a different last bit at entry 80.
  const float d = 5.0f;
  // d is 5 because entry 80 lies five steps after the breakpoint at 75. Both groupings come to
  // about 0.032, so only the last bit tells which one filled the table.
  const float fallingForm = ((d * -0.04f) * 0.04f) + 0.04f;
  EXPECT_NE(bitsOf(fallingForm), bitsOf(mydsp::ftbl4[80]));
  EXPECT_BITS_EQ(((d * -0.04f) + 1.0f) * 0.04f, mydsp::ftbl4[80]);
}

// Compares ftbl9 with a separate table filled by the same function, so this shows that the fill
// reached every entry, not that the sine values are right.
TEST_F(EnvelopeTables, SineTableIsFilled) {
  std::vector<float> sine(movra::kSineTableSize);
  movra::fillSineTable(sine.data());
  expectSameBits(sine, std::vector<float>(mydsp::ftbl9, mydsp::ftbl9 + movra::kSineTableSize));
}

// No fixture: in a process of its own (as CTest runs each case) this init is
// the first, so it must fill the tables itself.
TEST(EnvelopeTablesInit, InitFillsTheTablesAndLaterInitsKeepThem) {
  mydsp a{};
  a.init(44100);
  for (const Entry& e : kCheckpoints) {
    EXPECT_BITS_EQ(e.value, kTables[e.table][e.index])
        << "ftbl" << e.table << "[" << e.index << "]";
  }
  // A cycle spans 65536 entries, so these are its quarter and three-quarter points, where the sine
  // is exactly 1 and -1.
  EXPECT_BITS_EQ(1.0f, mydsp::ftbl9[16384]);
  EXPECT_BITS_EQ(-1.0f, mydsp::ftbl9[49152]);

  // The later inits use another instance at another sample rate and then the first instance again;
  // neither may change a single bit of the shared tables.
  const std::vector<float> first = snapshot();
  mydsp b{};
  b.init(22050);
  a.init(44100);
  expectSameBits(first, snapshot());
}

}  // namespace
