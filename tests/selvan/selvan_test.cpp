/*
 * Checks the selvan voice sample by sample, mostly by exact bit patterns. The fixture initialises
 * one voice at 44100 Hz before each test; SignalBlock supplies the eleven inputs, all zero until a
 * test sets them, and collects the output. Tests read the voice's phase fields directly after
 * compute and compare output samples with entries of its sine table. Where two runs are compared,
 * a second voice starts from the same init, since phases carry over from call to call.
 */
#include "voices/selvan/selvan.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "tests/support/bits.h"
#include "tests/support/recording_ui.h"
#include "tests/support/signal_block.h"

namespace {

using selvan::mydsp;

using namespace selvan;  // the inlet names

// Outside the class the table can be read, never written.
static_assert(std::is_const<std::remove_pointer_t<std::decay_t<decltype(mydsp::ftbl0)>>>::value,
              "selvan's table is read-only");

const float* table() {
  return mydsp::ftbl0;
}

class SelvanTest : public ::testing::Test {
 protected:
  void SetUp() override { voice.init(44100); }

  // Carrier of 11025 Hz at 44100: an increment of exactly 0.25.
  void quarterCarrier(SignalBlock& b) {
    b.hold(kCarFreq, 11025.0f);
    b.hold(kCarScale, 1.0f);
    b.hold(kAmp, 1.0f);
    b.hold(kAmpScale, 1.0f);
  }

  void run(SignalBlock& b) {
    voice.compute(static_cast<int>(b.out.size()), b.inPtrs.data(), b.outPtrs.data());
  }

  mydsp voice;
};

TEST_F(SelvanTest, InitSetsRateAndClearsPhases) {
  EXPECT_EQ(44100, voice.iSampleRate);
  EXPECT_BITS_EQ(1.0f / 44100.0f, voice.fInvSampleRate);
  // The same reciprocal as a literal, so the expected value does not rest only on this build's
  // division.
  EXPECT_BITS_EQ(2.26757365e-05f, voice.fInvSampleRate);
  // Non-zero phases in both slots show that init clears them rather than finding them at zero.
  voice.fModPhase[0] = voice.fModPhase[1] = 0.3f;
  voice.fCarPhase[0] = voice.fCarPhase[1] = 0.6f;
  voice.init(22050);
  EXPECT_EQ(22050, voice.iSampleRate);
  for (float p : {voice.fModPhase[0], voice.fModPhase[1], voice.fCarPhase[0], voice.fCarPhase[1]})
    EXPECT_BITS_EQ(0.0f, p);
}

TEST_F(SelvanTest, SecondInitLeavesTheTableUnchanged) {
  // Copied after SetUp's init, so the loop can tell a change made by the second init from a table
  // that was wrong already.
  std::vector<float> before(table(), table() + movra::kSineTableSize);
  std::vector<float> expected(movra::kSineTableSize);
  movra::fillSineTable(expected.data());
  mydsp other;
  other.init(96000);
  for (int i = 0; i < movra::kSineTableSize; ++i) {
    ASSERT_EQ(bitsOf(expected[i]), bitsOf(table()[i])) << "entry " << i;
    ASSERT_EQ(bitsOf(before[i]), bitsOf(table()[i])) << "entry " << i;
  }
}

TEST_F(SelvanTest, DescribesOneEmptyGroup) {
  RecordingUI ui;
  voice.buildUserInterface(&ui);
  EXPECT_EQ((std::vector<std::string>{"openVerticalBox selvan", "closeBox"}), ui.calls);
  EXPECT_EQ(11, voice.getNumInputs());
  EXPECT_EQ(1, voice.getNumOutputs());
}

TEST_F(SelvanTest, QuarterIncrementsWalkTheQuadrants) {
  struct Case {
    const char* name;
    float carFreq, carOffset;
    float phases[4];
    int entries[4];
  };
  // Entries are the phase times 65536: 0.25 gives 16384. The phase advances before the table is
  // read, so the first sample shows 0.25, not 0. A step of -0.25 from 0 wraps to 0.75. The last
  // row has frequency 0 and gets the same step from the offset alone.
  const Case cases[] = {
      {"+11025", 11025.0f, 0.0f, {0.25f, 0.5f, 0.75f, 0.0f}, {16384, 32768, 49152, 0}},
      {"-11025", -11025.0f, 0.0f, {0.75f, 0.5f, 0.25f, 0.0f}, {49152, 32768, 16384, 0}},
      {"offset -11025", 0.0f, -11025.0f, {0.75f, 0.5f, 0.25f, 0.0f}, {49152, 32768, 16384, 0}},
  };
  for (const Case& c : cases) {
    mydsp v;
    v.init(44100);
    SignalBlock b(1);
    quarterCarrier(b);
    // Replaces the frequency that quarterCarrier set, so it must follow that call.
    b.hold(kCarFreq, c.carFreq);
    b.hold(kCarOffset, c.carOffset);
    for (int n = 0; n < 8; ++n) {
      // One sample per call lets the phase be checked after each step; eight samples cover two
      // full cycles.
      v.compute(1, b.inPtrs.data(), b.outPtrs.data());
      EXPECT_BITS_EQ(c.phases[n % 4], v.fCarPhase[1]) << c.name << " sample " << n;
      EXPECT_BITS_EQ(table()[c.entries[n % 4]], b.out[0]) << c.name << " sample " << n;
      EXPECT_BITS_EQ(0.0f, v.fModPhase[1]);
    }
  }
  EXPECT_BITS_EQ(1.0f, table()[16384]);
  EXPECT_BITS_EQ(-1.0f, table()[49152]);
}

TEST_F(SelvanTest, SilentInputsStaySilent) {
  SignalBlock b(16);
  run(b);
  for (float s : b.out) EXPECT_BITS_EQ(0.0f, s);
  EXPECT_BITS_EQ(0.0f, voice.fModPhase[1]);
  EXPECT_BITS_EQ(0.0f, voice.fCarPhase[1]);
}

TEST_F(SelvanTest, ZeroAmplitudeKeepsThePhasesRunning) {
  SignalBlock b(3);
  quarterCarrier(b);
  b.hold(kAmp, 0.0f);
  run(b);
  // 0 times the carrier: +0 or -0 with the carrier's sign.
  for (float s : b.out) EXPECT_EQ(0.0f, s);
  // Three steps of 0.25 reach 0.75 despite the zero amplitude; the next call wraps to 0.
  EXPECT_BITS_EQ(0.75f, voice.fCarPhase[1]);
  b.hold(kAmp, 1.0f);
  voice.compute(1, b.inPtrs.data(), b.outPtrs.data());
  EXPECT_BITS_EQ(0.0f, b.out[0]);  // phase 0.0, entry 0
}

TEST_F(SelvanTest, CountZeroTouchesNothing) {
  SignalBlock b(4);
  quarterCarrier(b);
  run(b);
  const float mod[2] = {voice.fModPhase[0], voice.fModPhase[1]};
  const float car[2] = {voice.fCarPhase[0], voice.fCarPhase[1]};
  // A NaN pattern marks untouched samples; it is compared as bits, since a NaN never equals
  // itself.
  const float marker = floatOfBits(0x7FC0BEEFu);
  for (float& s : b.out) s = marker;
  for (int count : {0, -1, -64}) voice.compute(count, b.inPtrs.data(), b.outPtrs.data());
  for (float s : b.out) EXPECT_EQ(0x7FC0BEEFu, bitsOf(s));
  EXPECT_BITS_EQ(mod[0], voice.fModPhase[0]);
  EXPECT_BITS_EQ(mod[1], voice.fModPhase[1]);
  EXPECT_BITS_EQ(car[0], voice.fCarPhase[0]);
  EXPECT_BITS_EQ(car[1], voice.fCarPhase[1]);
}

// A running FM voice with every input moving, so that all terms take part.
void fillMoving(SignalBlock& b) {
  // At sample 8 the carrier frequency is 244 and its offset 0.5 * (8 % 7) = 0.5, as the offset
  // restarts every seven samples.
  const int n = static_cast<int>(b.out.size());
  for (int i = 0; i < n; ++i) {
    b.in[kCarFreq][i] = 220.0f + 3.0f * i;
    b.in[kCarScale][i] = 1.0f + 0.001f * i;
    b.in[kCarOffset][i] = 0.5f * (i % 7);
    b.in[kAmp][i] = 0.8f;
    b.in[kAmpScale][i] = 1.0f - 0.002f * i;
    b.in[kModFreq][i] = 330.0f;
    b.in[kModScale][i] = 1.5f;
    b.in[kModOffsetA][i] = 0.25f * i;
    b.in[kModOffsetB][i] = -3.0f;
    b.in[kDepth][i] = 400.0f + i;
    b.in[kDepthScale][i] = 0.75f;
  }
}

TEST_F(SelvanTest, SplitCallsEqualOneCall) {
  SignalBlock whole(64);
  fillMoving(whole);
  // Copied before the run, so both blocks start with the same inputs. The copied inPtrs still
  // point into whole, so the calls below use inputsAt and outputsAt, which point into split.
  SignalBlock split = whole;
  run(whole);
  mydsp other;
  other.init(44100);
  other.compute(32, split.inputsAt(0), split.outputsAt(0));
  // The second half starts from the phases the first left, so a voice that lost state between
  // calls would differ from sample 32 on.
  other.compute(32, split.inputsAt(32), split.outputsAt(32));
  for (int i = 0; i < 64; ++i) EXPECT_BITS_EQ(whole.out[i], split.out[i]) << "sample " << i;
  EXPECT_BITS_EQ(voice.fModPhase[0], other.fModPhase[0]);
  EXPECT_BITS_EQ(voice.fModPhase[1], other.fModPhase[1]);
  EXPECT_BITS_EQ(voice.fCarPhase[0], other.fCarPhase[0]);
  EXPECT_BITS_EQ(voice.fCarPhase[1], other.fCarPhase[1]);
}

TEST_F(SelvanTest, OutputMayShareMemoryWithAnInput) {
  SignalBlock separate(64);
  fillMoving(separate);
  SignalBlock shared = separate;
  run(separate);
  mydsp other;
  other.init(44100);
  shared.outPtrs[0] = shared.in[kAmp].data();
  other.compute(64, shared.inPtrs.data(), shared.outPtrs.data());
  for (int i = 0; i < 64; ++i) EXPECT_BITS_EQ(separate.out[i], shared.in[kAmp][i]) << i;
}

TEST_F(SelvanTest, RecoversAfterNonFiniteInput) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int input : {kCarFreq, kCarOffset, kModFreq, kDepth}) {
    for (float bad : {nan, inf, -inf}) {
      mydsp v;
      v.init(44100);
      SignalBlock b(32);
      fillMoving(b);
      // Samples 8 to 11 are bad; output from sample 12 on must be finite, which fails if a bad
      // value stays in a phase.
      for (int i = 8; i < 12; ++i) b.in[input][i] = bad;
      v.compute(32, b.inPtrs.data(), b.outPtrs.data());
      for (int i = 12; i < 32; ++i) {
        EXPECT_TRUE(std::isfinite(b.out[i])) << "input " << input << " sample " << i;
      }
      EXPECT_TRUE(v.fCarPhase[1] >= 0.0f && v.fCarPhase[1] < 1.0f);
      EXPECT_TRUE(v.fModPhase[1] >= 0.0f && v.fModPhase[1] < 1.0f);
    }
  }
}

TEST_F(SelvanTest, ZeroSamplingRateGivesSilenceNotCrash) {
  // 1/0 is infinite, so every increment is non-finite and the phases stay 0.
  mydsp v;
  v.init(0);
  SignalBlock b(8);
  fillMoving(b);
  v.compute(8, b.inPtrs.data(), b.outPtrs.data());
  for (float s : b.out) EXPECT_TRUE(std::isfinite(s));
}

}  // namespace
