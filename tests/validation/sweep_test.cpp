// The validation sweep, for both externals through the embedded host: every
// signal-vector length gives the output of one long call, bit for bit; every
// sampling rate gives the processor's own output; an output vector shared
// with an input gives the same output; and at every step each output sample
// is written and nothing outside the output vector (render checks this).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/validation/validation_support.h"

namespace validation {
namespace {

// 0 to 130 (every small and odd length), then the usual and awkward larger
// ones. 20000 samples leave a short last call for most of them.
std::vector<int> vectorLengths() {
  std::vector<int> lengths;
  for (int n = 0; n <= 130; ++n) lengths.push_back(n);
  for (int n : {256, 1000, 2027, 4096, 16384}) lengths.push_back(n);
  return lengths;
}
constexpr int kSweepSamples = 20000;

// Host rates, including a fractional one, which reaches init truncated, and
// rates no int holds, which saturate (not a number reaches init as 0).
struct Rate {
  float host;
  int processor;
};
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr Rate kRates[] = {{1.0f, 1},           {8000.0f, 8000},
                           {22050.0f, 22050},   {44100.0f, 44100},
                           {48000.0f, 48000},   {96000.0f, 96000},
                           {192000.0f, 192000}, {768000.0f, 768000},
                           {22050.75f, 22050},  {3.0e9f, INT_MAX},
                           {kInf, INT_MAX},     {-kInf, INT_MIN},
                           {-1.0e10f, INT_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0}};

class Sweep : public testing::TestWithParam<External> {
 protected:
  void SetUp() override { movra::host::setSamplingRate(44100.0f); }
  void TearDown() override { movra::host::setSamplingRate(44100.0f); }
  FloatModeGuard mode_;
};

TEST_P(Sweep, EveryVectorLengthGivesTheOutputOfOneLongCall) {
  const Signals in = inputsFor(GetParam().voice, kSweepSamples);
  const std::vector<float> oneCall = render(GetParam(), in, kSweepSamples);
  ASSERT_EQ(oneCall.size(), size_t(kSweepSamples));
  for (int i = 0; i < kSweepSamples; ++i) {
    ASSERT_TRUE(std::isfinite(oneCall[size_t(i)])) << "sample " << i;
  }
  for (int length : vectorLengths()) {
    const std::vector<float> out = render(GetParam(), in, length);
    ASSERT_EQ(firstDifference(oneCall, out), -1) << "vector length " << length;
  }
}

TEST_P(Sweep, EveryRateGivesTheProcessorsOutput) {
  const Signals in = inputsFor(GetParam().voice, 4096);
  for (const Rate& rate : kRates) {
    movra::host::setSamplingRate(rate.host);
    const std::vector<float> hosted = render(GetParam(), in, 64);
    const std::vector<float> direct = computeDirectly(GetParam().voice, in, rate.processor);
    ASSERT_EQ(firstDifference(direct, hosted), -1) << "host rate " << rate.host;
    for (size_t i = 0; i < hosted.size(); ++i) {
      if (readInputsFinite(GetParam().voice, in, int(i))) {
        ASSERT_TRUE(std::isfinite(hosted[i])) << "host rate " << rate.host << ", sample " << i;
      }
    }
  }
}

TEST_P(Sweep, OutputSharingAnInputGivesTheSameOutput) {
  const Signals in = inputsFor(GetParam().voice, 3000);
  const std::vector<float> separate = render(GetParam(), in, 64);
  for (int k = 0; k < kInputs; ++k) {
    for (int length : {1, 64, 127}) {
      const std::vector<float> shared = render(GetParam(), in, length, k);
      ASSERT_EQ(firstDifference(separate, shared), -1)
          << "output shares input " << k << ", vector length " << length;
    }
  }
}

// A host may report a rate of 0. Then 1 / rate is infinite, every phase
// increment is infinite or not a number, and the oscillators read their
// phase as 0 at every sample: the sine is 0, so both voices are silent
// (each sample +0 or -0, after the sign of the amplitude), and nothing
// crashes or reads outside a table. An instance created afterwards at a
// normal rate sounds as usual.
TEST_P(Sweep, RateZeroGivesSilence) {
  const Signals in = inputsFor(GetParam().voice, 4096);
  movra::host::setSamplingRate(0.0f);
  const std::vector<float> out = render(GetParam(), in, 64);
  ASSERT_EQ(out.size(), size_t(4096));
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "sample " << i;
  EXPECT_EQ(firstDifference(computeDirectly(GetParam().voice, in, 0), out), -1);

  movra::host::setSamplingRate(44100.0f);
  EXPECT_EQ(
      firstDifference(computeDirectly(GetParam().voice, in, 44100), render(GetParam(), in, 64)),
      -1);
}

INSTANTIATE_TEST_SUITE_P(Externals, Sweep, testing::ValuesIn(externals()), externalName);

}  // namespace
}  // namespace validation
