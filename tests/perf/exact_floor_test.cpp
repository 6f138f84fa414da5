/*
 * Checks bit for bit that movra's floor, phase wraps and sine lookup agree with std::floor and the
 * reference functions. One test sends a large set of probe floats through the scalar forms and, on
 * x86, the SSE forms; the other compares table lookups over wrapped phases. Both run once for each
 * mode in kFpModes, which a scoped object sets before any value is computed. Comparing bits rather
 * than values also tells 0 from -0 and lets NaN results be compared.
 */
#include "contracts/exact_floor.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "contracts/table_oscillator.h"
#include "fp_mode.h"
#include "reference_selvan.h"
#include "support/bits.h"

namespace {

// Floats around every point where a floor or wrap changes behaviour, plus
// the special values and a random spread over all bit patterns.
std::vector<float> probeValues() {
  std::vector<float> v;
  const float inf = std::numeric_limits<float>::infinity();
  const float centres[] = {0.0f,           1.0f,           2.0f,       0.5f,
                           2.98023224e-8f, 5.96046448e-8f, 8388608.0f, 16777216.0f,
                           2147483648.0f,  4294967296.0f,  1e-38f,     1.17549435e-38f,
                           65536.0f,       3.4028235e38f};
  for (float c : centres) {
    for (float s : {c, -c}) {
      uint32_t b = bitsOf(s);
      // Takes the 40 neighbours on either side in bit order, 81 values for each signed centre. The
      // unsigned sum may wrap: one step below 0.0f is 0xFFFFFFFF, a NaN, and one step above the
      // largest finite float is infinity.
      for (int d = -40; d <= 40; ++d) v.push_back(floatOfBits(b + static_cast<uint32_t>(d)));
    }
  }
  for (float s : {inf, -inf, std::numeric_limits<float>::quiet_NaN(), floatOfBits(0xFFC00001u),
                  floatOfBits(0x7F800001u), floatOfBits(0x00000001u), floatOfBits(0x80000001u),
                  floatOfBits(0x007FFFFFu), floatOfBits(0x807FFFFFu)})
    v.push_back(s);
  // A fixed seed gives the same probes on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 0; i < 1 << 20; ++i) v.push_back(floatOfBits(rng()));
  // Fractions and small whole numbers, where oscillators live.
  std::uniform_real_distribution<float> near(-4.0f, 4.0f);
  for (int i = 0; i < 1 << 18; ++i) v.push_back(near(rng));
  return v;
}

#if defined(MOVRA_X86)
template <class Wrap>
inline float wrapLane0(float t) {
  return _mm_cvtss_f32(Wrap::template wrap<1>(_mm_set_ss(t)));
}
template <class Wrap>
inline void wrapBothLanes(float a, float b, float& ra, float& rb) {
  // Interleaving the low lanes gives (a, b, 0, 0), so one call wraps both values; the shuffle
  // below brings lane 1 down to where it can be read.
  const __m128 r = Wrap::template wrap<3>(_mm_unpacklo_ps(_mm_set_ss(a), _mm_set_ss(b)));
  ra = _mm_cvtss_f32(r);
  rb = _mm_cvtss_f32(_mm_shuffle_ps(r, r, 1));
}
// These wrappers give the SSE4.1 code a function of its own, and the test calls them only after
// cpuHasSse41() has said yes.
MOVRA_SSE41_FUNCTION float roundingLane0(float t) {
  return wrapLane0<movra::RoundingWrap>(t);
}
MOVRA_SSE41_FUNCTION void roundingBothLanes(float a, float b, float& ra, float& rb) {
  wrapBothLanes<movra::RoundingWrap>(a, b, ra, rb);
}
MOVRA_SSE41_FUNCTION float roundingFull(float t) {
  return _mm_cvtss_f32(movra::RoundingWrap::full(_mm_set_ss(t)));
}
#endif

// Every floor and wrap, in every floating-point mode the voices run under.
class ExactFloorTest : public ::testing::TestWithParam<FpMode> {};

TEST_P(ExactFloorTest, FloorsAndWrapsEqualTheLibraryFloor) {
  const ScopedFpMode mode(GetParam());
  const std::vector<float> values = probeValues();
  int failures = 0;
  // Stops starting new values once 20 failures are reached, so a broken wrap doesn't flood the
  // log; one value can add several, so the total may pass 20.
  for (size_t i = 0; i < values.size() && failures < 20; ++i) {
    const float t = values[i];
    // A partner from far off in the list shows up lanes that get mixed: value 1 is paired with
    // value 7919. Value 0 is paired with itself.
    const float other = values[(i * 7919) % values.size()];
    const uint32_t floorBits = bitsOf(std::floor(t));
    const uint32_t wrapBits = bitsOf(reference::wrap(t));
    const auto check = [&](const char* what, uint32_t expected, float actual) {
      if (expected != bitsOf(actual)) {
        ++failures;
        ADD_FAILURE() << what << " of " << t << " (0x" << std::hex << bitsOf(t) << "): expected 0x"
                      << expected << " got 0x" << bitsOf(actual);
      }
    };
    // The library quiets a signalling NaN, the compiler's own inline floor
    // does not: for those only NaN-ness is fixed.
    const float floored = movra::exactFloor(t);
    if (std::isnan(t)) {
      // A NaN result passes whatever its payload. Any other result goes to check, where it must
      // fail against the NaN bits expected.
      if (!std::isnan(floored)) check("exactFloor", floorBits, floored);
    } else {
      check("exactFloor", floorBits, floored);
    }
    check("wrapPhase", wrapBits, movra::wrapPhase(t));
#if defined(MOVRA_X86)
    check("TruncatingWrap lane 0", wrapBits, wrapLane0<movra::TruncatingWrap>(t));
    check("TruncatingWrap::full", wrapBits,
          _mm_cvtss_f32(movra::TruncatingWrap::full(_mm_set_ss(t))));
    float a, b;
    // Here t rides in lane 1 and its partner in lane 0, and both are checked, so neither lane may
    // disturb the other.
    wrapBothLanes<movra::TruncatingWrap>(other, t, a, b);
    check("TruncatingWrap lane 1", wrapBits, b);
    check("TruncatingWrap lane 0 beside", bitsOf(reference::wrap(other)), a);
    if (movra::cpuHasSse41()) {
      check("RoundingWrap lane 0", wrapBits, roundingLane0(t));
      check("RoundingWrap::full", wrapBits, roundingFull(t));
      roundingBothLanes(other, t, a, b);
      check("RoundingWrap lane 1", wrapBits, b);
      check("RoundingWrap lane 0 beside", bitsOf(reference::wrap(other)), a);
    }
#endif
  }
}

// The lookup at every phase the wrap can give reads the same entries.
TEST_P(ExactFloorTest, LookupEqualsTheLibraryFloorForm) {
  const ScopedFpMode mode(GetParam());
  std::vector<float> table(movra::kSineTableSize);
  movra::fillSineTable(table.data());
  std::mt19937 rng(11);
  // The edges come first: zero, the largest float below 1 (0x3F7FFFFF) and the smallest subnormal.
  std::vector<float> phases = {0.0f,   floatOfBits(0x3F7FFFFFu), 0.25f, 0.5f,
                               1e-30f, floatOfBits(0x00000001u)};
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 1 << 18; ++i) phases.push_back(reference::wrap(unit(rng)));
  for (float p : phases) {
    // Unlike the floor test, this one ends at the first mismatch.
    ASSERT_EQ(bitsOf(reference::lookup(table.data(), p)),
              bitsOf(movra::sineLookup(table.data(), p)))
        << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ExactFloorTest, ::testing::ValuesIn(kFpModes), fpModeName);

}  // namespace
