// Inlet samples: breakpoints and steps land on the samples their times name,
// and a block split anywhere gives the same samples.
#include "movra/inlet_signal.h"

#include <variant>
#include <vector>

#include "movra/inlet_source.h"
#include "tests/support/bits.h"

namespace {

using movra::Breakpoint;
using movra::InletSignal;

std::vector<float> render(const InletSignal& s, int64_t start, int count) {
  std::vector<float> out(count, 12345.0f);
  s.fill(start, count, out.data());
  return out;
}

TEST(InletSignal, NoSourceHoldsZeroAndConstantsRoundToFloat) {
  for (float v : render(InletSignal(), 0, 8)) EXPECT_BITS_EQ(0.0f, v);
  for (float v : render(InletSignal::constant(0.1), 1000, 8)) EXPECT_BITS_EQ(0.1f, v);
}

TEST(InletSignal, RampBetweenTwoPointsIsLinearInDouble) {
  // 1 s to 2 s at rate 10: samples 10..20 run from 0 to 1.
  const InletSignal s = InletSignal::breakpoints({{1.0, 0.0}, {2.0, 1.0}}, 10);
  const std::vector<float> out = render(s, 0, 25);
  for (int n = 0; n < 10; ++n) EXPECT_BITS_EQ(0.0f, out[n]) << n;
  for (int n = 10; n <= 20; ++n) {
    const double t = n / 10.0;
    EXPECT_BITS_EQ(static_cast<float>(0.0 + (1.0 - 0.0) * ((t - 1.0) / 1.0)), out[n]) << n;
  }
  EXPECT_BITS_EQ(0.1f, out[11]);
  EXPECT_BITS_EQ(1.0f, out[20]);
  for (int n = 21; n < 25; ++n) EXPECT_BITS_EQ(1.0f, out[n]) << n;
}

TEST(InletSignal, ARampRunsBetweenTheWrittenDecimalsNotTheirFloats) {
  // 0.1 and 0.2 are not floats: the ramp between them is taken from the
  // decimals as doubles, and only each sample is rounded to float. Rounding
  // the end values to float first gives other samples.
  const movra::SourceParse parsed = movra::parseSource("0:0.1,1:0.2");
  ASSERT_TRUE(parsed.ok) << parsed.error;
  const InletSignal s =
      InletSignal::breakpoints(std::get<movra::BreakpointSource>(parsed.source).points, 1000);
  const std::vector<float> out = render(s, 0, 1000);
  int floatFirstDiffers = 0;
  for (int n = 0; n < 1000; ++n) {
    const double t = n / 1000.0;
    EXPECT_BITS_EQ(static_cast<float>(0.1 + (0.2 - 0.1) * t), out[n]) << n;
    const double a = 0.1f, b = 0.2f;
    floatFirstDiffers += bitsOf(static_cast<float>(a + (b - a) * t)) != bitsOf(out[n]);
  }
  EXPECT_GT(floatFirstDiffers, 0);
}

TEST(InletSignal, BeforeFirstAndAfterLastPointTheEndValuesHold) {
  const InletSignal s = InletSignal::breakpoints({{0.5, 3.0}, {1.0, 5.0}}, 4);
  const std::vector<float> out = render(s, 0, 8);
  const float expected[] = {3, 3, 3, 4, 5, 5, 5, 5};
  for (int n = 0; n < 8; ++n) EXPECT_BITS_EQ(expected[n], out[n]) << n;
}

struct StepCase {
  double time;
  int rate;
  int64_t firstSample;  // the first sample holding the new value
};

TEST(InletSignal, StepsLandOnTheSampleTheirTimeNames) {
  // Decimal times whose product with the rate is a whole number, some of
  // which are not exact in binary (0.1, 0.3, 1.1), and one between samples.
  const StepCase cases[] = {
      {0.0, 44100, 0},         {0.1, 44100, 4410},   {0.3, 44100, 13230}, {1.1, 48000, 52800},
      {0.7, 44100, 30870},     {2.9, 96000, 278400}, {0.01, 1000, 10},    {1e-5, 44100, 1},
      {123.456, 1000, 123456}, {0.3, 10, 3},
  };
  for (const StepCase& c : cases) {
    const InletSignal s = InletSignal::breakpoints({{c.time, 1.0}, {c.time, 2.0}}, c.rate);
    const int64_t from = c.firstSample > 2 ? c.firstSample - 2 : 0;
    const std::vector<float> out = render(s, from, 5);
    for (int i = 0; i < 5; ++i) {
      const float want = (from + i) < c.firstSample ? 1.0f : 2.0f;
      EXPECT_BITS_EQ(want, out[i])
          << "step at " << c.time << " s, " << c.rate << " Hz, sample " << from + i;
    }
  }
}

TEST(InletSignal, OfManyPointsAtOneTimeTheLastHolds) {
  // A ramp into a step: 0 -> 1 over samples 0..4, jump via 7 to -1 at sample
  // 4, ramp -1 -> 1 over samples 4..8.
  const InletSignal s =
      InletSignal::breakpoints({{0.0, 0.0}, {1.0, 1.0}, {1.0, 7.0}, {1.0, -1.0}, {2.0, 1.0}}, 4);
  const std::vector<float> out = render(s, 0, 10);
  const float expected[] = {0, 0.25f, 0.5f, 0.75f, -1, -0.5f, 0, 0.5f, 1, 1};
  for (int n = 0; n < 10; ++n) EXPECT_BITS_EQ(expected[n], out[n]) << n;
}

TEST(InletSignal, BlocksSplitAnywhereGiveTheSameSamples) {
  const InletSignal s =
      InletSignal::breakpoints({{0.001, -1.0}, {0.002, 0.3}, {0.002, 2.0}, {0.01, 0.0}}, 44100);
  const std::vector<float> whole = render(s, 0, 500);
  std::vector<float> parts;
  for (int64_t start = 0; start < 500; start += 37) {
    const int n = static_cast<int>(std::min<int64_t>(37, 500 - start));
    const std::vector<float> p = render(s, start, n);
    parts.insert(parts.end(), p.begin(), p.end());
  }
  ASSERT_EQ(parts.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_BITS_EQ(whole[i], parts[i]) << i;
}

TEST(InletSignal, FileSamplesThenZeros) {
  const InletSignal s = InletSignal::samples({0.5f, -0.25f, 1e-30f});
  const std::vector<float> out = render(s, 1, 4);
  const float expected[] = {-0.25f, 1e-30f, 0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) EXPECT_BITS_EQ(expected[i], out[i]) << i;
}

}  // namespace
