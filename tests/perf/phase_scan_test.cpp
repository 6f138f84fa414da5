// The chunk-at-once phase scan and the four-lane lookup against the plain
// per-sample step, bit for bit, for increments that make the guesses hold,
// fail now and then, or fail at every step.
#include "contracts/phase_scan.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "contracts/sine_table.h"
#include "fp_mode.h"
#include "reference_selvan.h"
#include "support/bits.h"
#include "voice_inputs.h"

#if defined(MOVRA_X86)

namespace {

using movra::scan::kPad;

constexpr float kMarker = -12345.0f;  // in the entries the scan must not write

// One way of making a run's increments. The function gets the step index and the caller's
// generator, so a kind can follow the index, draw at random or ignore both.
struct Increments {
  const char* name;
  std::function<float(int, std::mt19937&)> at;
};

// Built on first use and then shared by the tests; the generators keep no state of their own, so
// the order of use does not matter.
const std::vector<Increments>& incrementKinds() {
  static const std::vector<Increments> kinds = {
      {"110 Hz", [](int, std::mt19937&) { return 110.0f / 44100.0f; }},
      {"gliding 20 to 420 Hz",
       [](int i, std::mt19937&) { return (220.0f + 200.0f * std::sin(i * 0.0157f)) / 44100.0f; }},
      {"through zero", [](int i, std::mt19937&) { return 0.01f * std::sin(i * 0.05f); }},
      {"negative 440 Hz", [](int, std::mt19937&) { return -440.0f / 44100.0f; }},
      {"quarter cycles", [](int, std::mt19937&) { return 0.25f; }},
      {"alternating sign", [](int i, std::mt19937&) { return i % 2 ? 0.003f : -0.002f; }},
      // Halfway between two multiples of 2^-24: the rounding of the sum
      // ties, and its even neighbour depends on the phase.
      {"ties", [](int i, std::mt19937&) { return (1000.5f + (i % 3)) * 5.9604645e-8f; }},
      // From phase 0 the sum rounds to 1.0, stored as 0.
      {"just below zero", [](int, std::mt19937&) { return -1.4901161e-8f; }},
      {"subnormal", [](int, std::mt19937&) { return voice_inputs::fromBits(0x00000100u); }},
      {"zero", [](int, std::mt19937&) { return 0.0f; }},
      {"random small",
       [](int, std::mt19937& rng) { return std::uniform_real_distribution<float>(0, 0.02f)(rng); }},
      {"random large",
       [](int, std::mt19937& rng) { return std::uniform_real_distribution<float>(-4, 4)(rng); }},
      {"special values",
       [](int i, std::mt19937& rng) {
         // Step 0 is already a special value, so even a run of length 1 meets one. The four
         // ordinary steps after each show how the scan carries on from it.
         const auto& s = voice_inputs::specials();
         return i % 5 == 0 ? s[rng() % s.size()] : 0.004f;
       }},
  };
  return kinds;
}

// 0.99999994f is the largest float below 1, and 1e-30f is so small that adding an ordinary
// increment rounds it away.
const float kStarts[] = {0.0f, 0.5f, 0.99999994f, 1e-30f, 0.37f};
// Lengths on and beside multiples of 4, 8 and 16, so that runs end both on a full group of lanes
// and inside one.
const int kLengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 64, 255, 256};

template <class Wrap>
float scan(const float* inc, int len, float start, float* phases) {
  return movra::scan::scanPhases<Wrap>(inc, len, start, phases);
}
// A function of its own, because the instruction-set macro applies to a whole function and the
// test needs a plain pointer to it.
MOVRA_SSE41_FUNCTION float scanRounding(const float* inc, int len, float start, float* phases) {
  return movra::scan::scanPhases<movra::RoundingWrap>(inc, len, start, phases);
}
MOVRA_AVX2_FUNCTION float scanEightLanes(const float* inc, int len, float start, float* phases) {
  return movra::scan::scanPhases8<movra::RoundingWrap>(inc, len, start, phases);
}

using ScanFunction = float (*)(const float*, int, float, float*);

// Every phase, the returned phase and the untouched entries after the run.
::testing::AssertionResult scanMatchesSteps(ScanFunction run, const std::vector<float>& inc,
                                            int len, float start) {
  // Filled with the marker throughout, so that a write past the permitted end shows up afterwards.
  std::vector<float> phases(len + kPad + 4, kMarker);
  const float last = run(inc.data(), len, start, phases.data());
  float p = start;
  for (int i = 0; i < len; ++i) {
    // Each expected phase feeds the next step, with one rounded addition per step; a scan that
    // adds increments together first could round differently.
    p = reference::wrap(inc[i] + p);
    // Comparing bits tells 0 from -0 and lets identical NaNs match, neither of which == would do.
    if (bitsOf(phases[i]) != bitsOf(p))
      return ::testing::AssertionFailure()
             << "step " << i << ": expected " << p << " got " << phases[i];
  }
  if (bitsOf(last) != bitsOf(p))
    return ::testing::AssertionFailure() << "returned " << last << ", last phase " << p;
  // The scan may spill into the kPad - 1 entries after the run. The last five entries of the
  // buffer must still hold the marker, whatever the length.
  for (std::size_t i = len + kPad - 1; i < phases.size(); ++i)
    if (bitsOf(phases[i]) != bitsOf(kMarker))
      return ::testing::AssertionFailure() << "entry " << i << " written";
  return ::testing::AssertionSuccess();
}

class PhaseScanTest : public ::testing::TestWithParam<FpMode> {};

TEST_P(PhaseScanTest, EveryPhaseIsTheStepsOwn) {
  // Covers the reference steps as well as the scan, so both treat subnormals alike.
  const ScopedFpMode mode(GetParam());
  std::vector<std::pair<const char*, ScanFunction>> forms = {
      {"truncating", scan<movra::TruncatingWrap>}};
  // Calling a form the processor lacks would stop the test program with an illegal instruction, so
  // these two join only after the check.
  if (movra::cpuHasSse41()) forms.push_back({"rounding", scanRounding});
  if (movra::cpuHasAvx2()) forms.push_back({"eight lanes", scanEightLanes});
  for (const auto& form : forms) {
    for (const Increments& kind : incrementKinds()) {
      // Seeded afresh for each form and kind, so every form meets the same increments.
      std::mt19937 rng(5);
      for (int len : kLengths) {
        std::vector<float> inc(len + kPad, 0.0f);
        for (int i = 0; i < len; ++i) inc[i] = kind.at(i, rng);
        for (float start : kStarts) {
          ASSERT_TRUE(scanMatchesSteps(form.second, inc, len, start))
              << form.first << ", " << kind.name << ", " << len << " steps from " << start;
        }
      }
    }
  }
}

// Long runs of a slow oscillator, so that many binade changes and wraps
// are met from every kind of start.
TEST_P(PhaseScanTest, LongRunsFromManyStarts) {
  const ScopedFpMode mode(GetParam());
  std::mt19937 rng(17);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> rate(-0.015f, 0.015f);
  for (int run = 0; run < 200; ++run) {
    const int len = 256;
    std::vector<float> inc(len + kPad, 0.0f);
    const float base = rate(rng);
    // The increment swings by a tenth around base, faster with each run; run 0 is constant. With
    // base 0.01 it stays within 0.009 to 0.011, about two and a half cycles in 256 steps.
    for (int i = 0; i < len; ++i) inc[i] = base + 0.1f * base * std::sin(i * 0.01f * run);
    ASSERT_TRUE(scanMatchesSteps(scan<movra::TruncatingWrap>, inc, len, reference::wrap(unit(rng))))
        << "run " << run;
  }
}

TEST_P(PhaseScanTest, FourLaneLookupIsTheInterpolatedLookup) {
  const ScopedFpMode mode(GetParam());
  std::vector<float> table(movra::kSineTableSize);
  movra::fillSineTable(table.data());
  std::vector<float> phases = {0.0f, 0.99999994f, 0.25f, 0.5f, 0.75f, 1e-30f, 5.9604645e-8f};
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Ends at exactly 4096 phases, the 7 fixed ones and 4089 drawn, so the last load of four stays
  // inside the vector.
  while (phases.size() % 4 != 0 || phases.size() < 4096)
    phases.push_back(reference::wrap(unit(rng)));
  for (std::size_t i = 0; i < phases.size(); i += 4) {
    // The aligned store needs 16-byte alignment; the phases come from a vector and use the
    // unaligned load.
    alignas(16) float got[4];
    _mm_store_ps(got, movra::scan::lookup4(table.data(), _mm_loadu_ps(&phases[i])));
    for (int q = 0; q < 4; ++q)
      ASSERT_EQ(bitsOf(reference::lookup(table.data(), phases[i + q])), bitsOf(got[q]))
          << "phase " << phases[i + q];
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PhaseScanTest, ::testing::ValuesIn(kFpModes), fpModeName);

// The limit itself still suits, with either sign; the next float above it does not.
TEST(SuitsGuessing, SmallFiniteIncrementsOnly) {
  const float limit = movra::scan::kGuessLimit;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float value;
    bool suits;
  } cases[] = {{0.0f, true},
               {-0.0f, true},
               {limit, true},
               {-limit, true},
               {std::nextafter(limit, 1.0f), false},
               {nan, false},
               {-nan, false},
               {std::numeric_limits<float>::infinity(), false}};
  for (const Case& c : cases) {
    for (int at : {0, 5, 8}) {  // lanes of the first, second and last group
      std::vector<float> inc(8 + kPad, 0.001f);
      // One value among small ones must decide the answer. With 9 entries in groups of four, index
      // 8 is the only counted entry of the last group.
      inc[at] = c.value;
      EXPECT_EQ(c.suits, movra::scan::suitsGuessing(inc.data(), 9)) << c.value << " at " << at;
    }
  }
}

}  // namespace

#endif  // MOVRA_X86
