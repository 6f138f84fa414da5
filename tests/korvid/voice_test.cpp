#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "contracts/table_oscillator.h"
#include "tests/support/bits.h"
#include "tests/support/recording_ui.h"
#include "tests/support/signal_block.h"
#include "voices/korvid/korvid.h"

namespace {

using korvid::mydsp;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

using namespace korvid;  // the inlet names

// Every member, as bit patterns, so two states compare exactly.
std::vector<uint32_t> stateOf(const mydsp& d) {
  auto u = [](int v) { return static_cast<uint32_t>(v); };
  return {u(d.iSampleRate),
          u(d.iRampSelect[0]),
          u(d.iRampSelect[1]),
          u(d.iRampCount[0]),
          u(d.iRampCount[1]),
          bitsOf(d.fElapsedSelect[0]),
          bitsOf(d.fElapsedSelect[1]),
          bitsOf(d.fElapsed[0]),
          bitsOf(d.fElapsed[1]),
          bitsOf(d.fInvSampleRate),
          bitsOf(d.fModPhase[0]),
          bitsOf(d.fModPhase[1]),
          bitsOf(d.fCarPhase[0]),
          bitsOf(d.fCarPhase[1])};
}

std::vector<uint32_t> bitsOfAll(const std::vector<float>& v) {
  std::vector<uint32_t> bits;
  for (float s : v) bits.push_back(bitsOf(s));
  return bits;
}

// The plain note: duration 4 samples, carrier at a quarter of the rate (so
// the carrier phase steps by exactly 0.25), no modulation, amplitude
// envelope ftbl5 (selector 3), index envelope ftbl8.
void plainNote(SignalBlock& b) {
  b.hold(kReset, 0.0f);
  b.hold(kDuration, 4.0f);
  b.hold(kAmplitude, 1.0f);
  b.hold(kCarrier, 11025.0f);
  b.hold(kCarrierScale, 1.0f);
  b.hold(kIndexHigh, 0.0f);
  b.hold(kIndexLow, 0.0f);
  b.hold(kRatio, 0.0f);
  b.hold(kAmpSelector, 3.0f);
  b.hold(kIndexSelector, 0.0f);
  b.hold(kUnused, 0.0f);
}

// A note that uses every input and changes selectors, reset and duration
// within the block.
void busyNote(SignalBlock& b) {
  const int n = static_cast<int>(b.out.size());
  for (int i = 0; i < n; ++i) {
    b.in[kReset][i] = (i < 3 || (i >= 40 && i < 42)) ? 1.0f : 0.0f;
    b.in[kDuration][i] = i < 50 ? 20.0f : 7.5f;
    b.in[kAmplitude][i] = 0.8f;
    b.in[kCarrier][i] = 440.0f + static_cast<float>(i);
    b.in[kCarrierScale][i] = 1.01f;
    b.in[kIndexHigh][i] = 3.0f;
    b.in[kIndexLow][i] = 0.5f;
    b.in[kRatio][i] = 1.5f;
    b.in[kAmpSelector][i] = static_cast<float>(i % 10);
    b.in[kIndexSelector][i] = static_cast<float>((i * 3) % 11) - 1.0f;
    b.in[kUnused][i] = 0.0f;
  }
}

// The voice written out step by step, one sample at a time, as the oracle
// for the groupings that no worked example pins down (modulator ratio other
// than 0 or 1, index bounds, fractional positions).
struct ReferenceVoice {
  float inv = 1.0f / 44100.0f;
  int ramp = 0;
  float elapsed = 0.0f;
  float mod = 0.0f;
  float car = 0.0f;

  static const float* pick(float v) {
    const float* t = mydsp::ftbl0;
    if (v == 7.0f) t = mydsp::ftbl1;
    if (v == 6.0f) t = mydsp::ftbl2;
    if (v == 5.0f) t = mydsp::ftbl3;
    if (v == 4.0f) t = mydsp::ftbl4;
    if (v == 3.0f) t = mydsp::ftbl5;
    if (v == 2.0f) t = mydsp::ftbl6;
    if (v == 1.0f) t = mydsp::ftbl7;
    if (v == 0.0f) t = mydsp::ftbl8;
    return t;
  }

  float step(const float* in) {  // in[k]: this sample of input k; reset in 0 or 1
    const bool held = in[0] >= 1.0f;
    ramp = held ? 0 : (ramp + 1 < 101 ? ramp + 1 : 100);
    const float next = elapsed + 1.0f;
    elapsed = held ? 0.0f : (in[1] < next ? in[1] : next);
    const float p = elapsed / in[1];
    const float x = 0.0f > p ? 0.0f : p * 100.0f;
    const int k = static_cast<int>(x);
    const float w1 = x - std::floor(x);
    const float w0 = (std::floor(x) + 1.0f) - x;
    auto env = [&](const float* t) {
      return k == 100 ? w0 * t[100] : (w0 * t[k]) + (w1 * t[k + 1]);
    };
    const float a = env(pick(in[8])) * in[2];
    const float index = (env(pick(in[9])) * (in[5] - in[6])) + in[6];
    const float f = in[3] * in[4];
    mod = movra::wrapPhase(((in[7] * f) * inv) + mod);
    const float m = movra::sineLookup(mydsp::ftbl9, mod);
    car = movra::wrapPhase((((((m * in[7]) * index) + 1.0f) * f) * inv) + car);
    const float c = movra::sineLookup(mydsp::ftbl9, car);
    const float gain = static_cast<float>(ramp) * 0.01f;
    return gain * (c * a);
  }
};

class KorvidVoice : public ::testing::Test {
 protected:
  void SetUp() override { voice.init(44100); }

  void run(SignalBlock& b) {
    b.refresh();
    voice.compute(static_cast<int>(b.out.size()), b.inPtrs.data(), b.outPtrs.data());
  }

  mydsp voice{};
};

TEST_F(KorvidVoice, DescribesOneEmptyBox) {
  mydsp uninitialised;  // as the load step describes it, before any init
  RecordingUI ui;
  uninitialised.buildUserInterface(&ui);
  EXPECT_EQ((std::vector<std::string>{"openVerticalBox korvid", "closeBox"}), ui.calls);
  EXPECT_EQ(11, voice.getNumInputs());
  EXPECT_EQ(1, voice.getNumOutputs());
}

TEST_F(KorvidVoice, InitSetsEveryMember) {
  EXPECT_EQ(44100, voice.iSampleRate);
  EXPECT_BITS_EQ(2.26757365e-05f, voice.fInvSampleRate);

  SignalBlock b(37);
  busyNote(b);
  run(b);
  voice.init(48000);
  mydsp fresh{};
  fresh.init(48000);
  // The counting values [0] are not part of the start state; compute writes
  // them before reading them.
  fresh.iRampSelect[0] = voice.iRampSelect[0];
  fresh.fElapsedSelect[0] = voice.fElapsedSelect[0];
  EXPECT_EQ(stateOf(fresh), stateOf(voice));
  EXPECT_EQ(0, voice.iRampCount[1]);
  EXPECT_BITS_EQ(0.0f, voice.fCarPhase[1]);
}

TEST_F(KorvidVoice, PlainNote) {
  SignalBlock b(8);
  plainNote(b);
  run(b);
  // Positions 25, 50, 75, 100, 100, ...; carrier phases 0.25, 0.5, 0.75, 0.
  const float nearZero = mydsp::ftbl9[32768];  // sine of single-precision pi
  const float expected[] = {
      0.00499999989f, 0.0199999996f * (nearZero * 0.987313449f),  -0.0290597007f, 0.0f,
      0.0474999957f,  (6.0f * 0.01f) * (nearZero * 0.949999988f), -0.0665000007f, 0.0f};
  for (int i = 0; i < 8; ++i) EXPECT_BITS_EQ(expected[i], b.out[i]) << "sample " << i;
  EXPECT_NEAR(-1.73e-9, b.out[1], 1e-11);
  EXPECT_NEAR(-4.98e-9, b.out[5], 1e-11);

  EXPECT_EQ(8, voice.iRampCount[1]);
  EXPECT_BITS_EQ(4.0f, voice.fElapsed[1]);
  EXPECT_BITS_EQ(0.0f, voice.fModPhase[1]);
  EXPECT_BITS_EQ(0.0f, voice.fCarPhase[1]);
}

TEST_F(KorvidVoice, MatchesStepByStepVoice) {
  SignalBlock b(400);
  busyNote(b);
  for (int i = 0; i < 400; ++i) {
    b.in[kReset][i] = (i < 3 || (i >= 200 && i < 205)) ? 1.0f : 0.0f;
    b.in[kDuration][i] = i < 120 ? 137.3f : (i < 300 ? 61.7f : 3.0f);
    b.in[kAmplitude][i] = 0.3f + 0.001f * static_cast<float>(i);
    b.in[kRatio][i] = 1.37f + 0.01f * static_cast<float>(i % 7);
    b.in[kIndexHigh][i] = 4.3f;
    b.in[kIndexLow][i] = -0.7f;
  }
  run(b);
  ReferenceVoice ref;
  for (int i = 0; i < 400; ++i) {
    float in[SignalBlock::kInputs];
    for (int k = 0; k < SignalBlock::kInputs; ++k) in[k] = b.in[k][i];
    const float expected = ref.step(in);
    ASSERT_EQ(bitsOf(expected), bitsOf(b.out[i]))
        << "sample " << i << ": expected " << expected << " got " << b.out[i];
  }
  EXPECT_BITS_EQ(ref.mod, voice.fModPhase[1]);
  EXPECT_BITS_EQ(ref.car, voice.fCarPhase[1]);
  EXPECT_BITS_EQ(ref.elapsed, voice.fElapsed[1]);
  EXPECT_EQ(ref.ramp, voice.iRampCount[1]);
}

// Running notes whose selectors and duration hold, counted in closed form a
// chunk at a time: durations at and around the lengths for which a vector's
// lanes (4, 8 or 16) read the same or neighbouring envelope entries, notes
// that start past 0 or at a half sample, and reach their end mid-chunk and
// then settle, played in one call and in calls of 64 and of 37 samples.
TEST_F(KorvidVoice, HeldNotesMatchTheStepByStepVoice) {
  const float durations[] = {250.0f, 299.5f, 300.0f,  301.0f,  699.0f,
                             700.0f, 701.0f, 1500.0f, 1501.0f, 4410.0f};
  const float selectors[][2] = {{2.0f, 3.0f}, {8.0f, 0.0f}, {5.0f, 7.0f}};
  const int n = 1800;
  for (float duration : durations) {
    for (const auto& pick : selectors) {
      for (int call : {n, 64, 37}) {
        for (float start : {0.0f, 137.5f}) {
          SignalBlock b(n);
          busyNote(b);
          b.hold(kReset, 0.0f);
          b.hold(kDuration, duration);
          b.hold(kAmpSelector, pick[0]);
          b.hold(kIndexSelector, pick[1]);
          voice.init(44100);
          voice.fElapsed[0] = voice.fElapsed[1] = start;
          for (int at = 0; at < n; at += call)
            voice.compute(call < n - at ? call : n - at, b.inputsAt(at), b.outputsAt(at));
          ReferenceVoice ref;
          ref.elapsed = start;
          for (int i = 0; i < n; ++i) {
            float in[SignalBlock::kInputs];
            for (int k = 0; k < SignalBlock::kInputs; ++k) in[k] = b.in[k][i];
            ASSERT_EQ(bitsOf(ref.step(in)), bitsOf(b.out[i]))
                << "duration " << duration << " selectors " << pick[0] << ", " << pick[1]
                << " calls of " << call << " from " << start << ": sample " << i;
          }
          EXPECT_BITS_EQ(ref.elapsed, voice.fElapsed[1]);
          EXPECT_EQ(ref.ramp, voice.iRampCount[1]);
        }
      }
    }
  }
}

TEST_F(KorvidVoice, PlainNoteSampleBySample) {
  SignalBlock b(8);
  plainNote(b);
  const float phases[] = {0.25f, 0.5f, 0.75f, 0.0f};
  const float gains[] = {0.00999999978f, 0.0199999996f, 0.0299999993f, 0.0399999991f};
  for (int i = 0; i < 8; ++i) {
    voice.compute(1, b.inputsAt(i), b.outputsAt(i));
    EXPECT_BITS_EQ(phases[i % 4], voice.fCarPhase[0]) << "sample " << i;
    EXPECT_BITS_EQ(0.0f, voice.fModPhase[0]) << "sample " << i;
    EXPECT_BITS_EQ(i < 4 ? static_cast<float>(i + 1) : 4.0f, voice.fElapsed[0]);
    if (i < 4) {
      EXPECT_BITS_EQ(gains[i], static_cast<float>(voice.iRampCount[0]) * 0.01f);
    }
  }
}

TEST_F(KorvidVoice, ResetHeldForTwoSamples) {
  SignalBlock b(5);
  plainNote(b);
  b.in[kReset][0] = 1.0f;
  b.in[kReset][1] = 1.0f;
  run(b);
  // Held: gain 0 (the -0 is c * A with c the negative sine of pi, times 0).
  // The note starts at the third sample at position 25, while the carrier has
  // kept running to phase 0.75.
  const float expected[] = {0.0f, -0.0f, -0.00499999989f, 0.0f, 0.0290597007f};
  for (int i = 0; i < 5; ++i) EXPECT_BITS_EQ(expected[i], b.out[i]) << "sample " << i;
  EXPECT_EQ(3, voice.iRampCount[1]);
  EXPECT_BITS_EQ(3.0f, voice.fElapsed[1]);
}

struct ResetCase {
  float value;
  bool runs;
};

// Values that truncate to 0 run the note; everything else, including values
// the truncation cannot represent, holds it exactly as 1 does.
TEST_F(KorvidVoice, ResetValues) {
  const ResetCase cases[] = {
      {0.0f, true},         {-0.0f, true},   {0.7f, true},  {-0.5f, true},  {0.99999994f, true},
      {-0.99999994f, true}, {1.0f, false},   {1.9f, false}, {2.0f, false},  {-1.0f, false},
      {1e30f, false},       {-1e30f, false}, {kInf, false}, {-kInf, false}, {kNaN, false},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "reset " << c.value);
    mydsp d{};
    d.init(44100);
    SignalBlock b(3);
    plainNote(b);
    b.hold(kReset, c.value);
    b.refresh();
    d.compute(3, b.inPtrs.data(), b.outPtrs.data());
    EXPECT_EQ(c.runs ? 3 : 0, d.iRampCount[1]);
    EXPECT_BITS_EQ(c.runs ? 3.0f : 0.0f, d.fElapsed[1]);
    EXPECT_BITS_EQ(0.75f, d.fCarPhase[1]);  // reset never touches the phases
    if (c.runs) {
      EXPECT_BITS_EQ(0.00499999989f, b.out[0]);
    } else {
      for (float s : b.out) EXPECT_EQ(0.0f, s);
    }
  }
}

struct SelectorCase {
  float value;
  int table;
};

// The whole numbers 0..7 and values around them, among them values next to
// whole numbers and large ones that a rounding or a conversion could take
// for one of 0..7.
const SelectorCase kSelectorCases[] = {
    {8.0f, 0},       {2.5f, 0},       {-1.0f, 0},       {kNaN, 0},        {kInf, 0},
    {100.0f, 0},     {-0.0f, 8},      {0.0f, 8},        {1.0f, 7},        {2.0f, 6},
    {3.0f, 5},       {4.0f, 4},       {5.0f, 3},        {6.0f, 2},        {7.0f, 1},
    {6.9999995f, 0}, {7.5f, 0},       {6.5f, 0},        {0.5f, 0},        {-0.25f, 0},
    {-0.5f, 0},      {-7.0f, 0},      {1e-30f, 0},      {-1e-30f, 0},     {-kInf, 0},
    {8388608.0f, 0}, {8388613.0f, 0}, {-8388603.0f, 0}, {16777222.0f, 0}, {4294967296.0f, 0},
};

const float* const kTables[korvid::kEnvelopeCount] = {
    mydsp::ftbl0, mydsp::ftbl1, mydsp::ftbl2, mydsp::ftbl3, mydsp::ftbl4,
    mydsp::ftbl5, mydsp::ftbl6, mydsp::ftbl7, mydsp::ftbl8,
};

// A first sample from a new voice reads the envelopes exactly at position
// 100 / duration: 20 for duration 5, 50 for duration 2. ftbl0 and ftbl8
// differ only below 25, ftbl5 and ftbl6 only above 33, so both positions are
// needed to tell all nine tables apart.
const int kPositions[][2] = {{5, 20}, {2, 50}};

TEST_F(KorvidVoice, SelectorTablesAreDistinguishable) {
  for (int a = 0; a < korvid::kEnvelopeCount; ++a) {
    for (int b = a + 1; b < korvid::kEnvelopeCount; ++b) {
      EXPECT_TRUE(kTables[a][20] != kTables[b][20] || kTables[a][50] != kTables[b][50])
          << "ftbl" << a << " vs ftbl" << b;
    }
  }
}

TEST_F(KorvidVoice, AmplitudeSelectorPicksTable) {
  for (const SelectorCase& c : kSelectorCases) {
    for (const auto& pos : kPositions) {
      SCOPED_TRACE(::testing::Message() << "selector " << c.value << " position " << pos[1]);
      mydsp d{};
      d.init(44100);
      SignalBlock b(1);
      plainNote(b);
      b.hold(kDuration, static_cast<float>(pos[0]));
      b.hold(kAmpSelector, c.value);
      b.hold(kIndexSelector, 3.0f);
      b.refresh();
      d.compute(1, b.inPtrs.data(), b.outPtrs.data());
      // gain 0.01, carrier exactly 1 at phase 0.25, amplitude 1
      EXPECT_BITS_EQ(0.01f * (1.0f * kTables[c.table][pos[1]]), b.out[0]);
    }
  }
}

TEST_F(KorvidVoice, IndexSelectorPicksTable) {
  const float inv = voice.fInvSampleRate;
  for (const SelectorCase& c : kSelectorCases) {
    for (const auto& pos : kPositions) {
      SCOPED_TRACE(::testing::Message() << "selector " << c.value << " position " << pos[1]);
      mydsp d{};
      d.init(44100);
      SignalBlock b(1);
      plainNote(b);
      b.hold(kDuration, static_cast<float>(pos[0]));
      b.hold(kRatio, 1.0f);  // modulator at phase 0.25: m is exactly 1
      b.hold(kIndexHigh, 1.0f);
      b.hold(kIndexLow, 0.0f);  // index = envelope value
      b.hold(kIndexSelector, c.value);
      b.hold(kAmpSelector, 3.0f);
      b.refresh();
      d.compute(1, b.inPtrs.data(), b.outPtrs.data());
      const float index = kTables[c.table][pos[1]];
      EXPECT_BITS_EQ(0.25f, d.fModPhase[0]);
      EXPECT_BITS_EQ(movra::wrapPhase(((index + 1.0f) * 11025.0f) * inv), d.fCarPhase[0]);
    }
  }
}

TEST_F(KorvidVoice, EqualIndexBoundsIgnoreTheIndexEnvelope) {
  auto render = [](float selector, float high) {
    mydsp d{};
    d.init(44100);
    SignalBlock b(64);
    busyNote(b);
    b.hold(kIndexHigh, high);
    b.hold(kIndexLow, 0.5f);
    b.hold(kIndexSelector, selector);
    b.refresh();
    d.compute(64, b.inPtrs.data(), b.outPtrs.data());
    return bitsOfAll(b.out);
  };
  const auto reference = render(0.0f, 0.5f);
  for (float selector : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, kNaN}) {
    EXPECT_EQ(reference, render(selector, 0.5f)) << "selector " << selector;
  }
  EXPECT_NE(reference, render(0.0f, 3.0f));  // the index does matter otherwise
}

TEST_F(KorvidVoice, RatioZeroKeepsTheModulatorStill) {
  SignalBlock b(8);
  plainNote(b);
  b.hold(kRatio, 0.0f);
  b.hold(kIndexHigh, 5.0f);
  b.hold(kIndexLow, 2.0f);
  const float phases[] = {0.25f, 0.5f, 0.75f, 0.0f};
  for (int i = 0; i < 8; ++i) {
    voice.compute(1, b.inputsAt(i), b.outputsAt(i));
    EXPECT_BITS_EQ(0.0f, voice.fModPhase[0]) << "sample " << i;
    EXPECT_BITS_EQ(phases[i % 4], voice.fCarPhase[0]) << "sample " << i;
  }
}

TEST_F(KorvidVoice, ElapsedCountStopsAtTwoToThe24) {
  voice.fElapsed[1] = 16777215.0f;
  voice.iRampCount[1] = 100;
  SignalBlock b(4);
  plainNote(b);
  b.hold(kDuration, 3e7f);
  run(b);
  // 2^24 + 1 rounds back to 2^24, so the note never reaches position 100.
  EXPECT_BITS_EQ(16777216.0f, voice.fElapsed[1]);
  EXPECT_EQ(100, voice.iRampCount[1]);
}

TEST_F(KorvidVoice, UnusedInputHasNoEffect) {
  auto render = [](float unused) {
    mydsp d{};
    d.init(44100);
    SignalBlock b(64);
    busyNote(b);
    b.hold(kUnused, unused);
    b.refresh();
    d.compute(64, b.inPtrs.data(), b.outPtrs.data());
    return bitsOfAll(b.out);
  };
  const auto reference = render(0.0f);
  EXPECT_EQ(reference, render(kNaN));
  EXPECT_EQ(reference, render(-kInf));
  EXPECT_EQ(reference, render(12345.0f));
}

TEST_F(KorvidVoice, SplitCallsMatchOneCall) {
  SignalBlock whole(64);
  busyNote(whole);
  run(whole);

  mydsp split{};
  split.init(44100);
  SignalBlock halves(64);
  busyNote(halves);
  split.compute(32, halves.inputsAt(0), halves.outputsAt(0));
  split.compute(32, halves.inputsAt(32), halves.outputsAt(32));

  EXPECT_EQ(bitsOfAll(whole.out), bitsOfAll(halves.out));
  EXPECT_EQ(stateOf(voice), stateOf(split));
}

TEST_F(KorvidVoice, OutputMayAliasAnInput) {
  SignalBlock plain(64);
  busyNote(plain);
  run(plain);

  for (int k : {kReset, kDuration, kAmplitude, kAmpSelector}) {
    mydsp d{};
    d.init(44100);
    SignalBlock aliased(64);
    busyNote(aliased);
    aliased.refresh();
    float* outputs[] = {aliased.in[k].data()};
    d.compute(64, aliased.inPtrs.data(), outputs);
    EXPECT_EQ(bitsOfAll(plain.out), bitsOfAll(aliased.in[k])) << "output over input " << k;
  }
}

TEST_F(KorvidVoice, EmptyCallTouchesNothing) {
  SignalBlock b(16);
  busyNote(b);
  run(b);
  const auto before = stateOf(voice);
  for (int count : {0, -1}) {
    SignalBlock probe(4);
    busyNote(probe);
    probe.out.assign(4, 7.0f);
    probe.refresh();
    voice.compute(count, probe.inPtrs.data(), probe.outPtrs.data());
    EXPECT_EQ(bitsOfAll(std::vector<float>(4, 7.0f)), bitsOfAll(probe.out)) << "count " << count;
    EXPECT_EQ(before, stateOf(voice)) << "count " << count;
  }
}

// A duration of 0, a negative one or NaN has no valid envelope position; it
// is read at position 100, the end of the note, as a duration of 1 gives.
TEST_F(KorvidVoice, DurationsWithoutPositionReadTheLastEntry) {
  auto render = [](float duration) {
    mydsp d{};
    d.init(44100);
    SignalBlock b(64);
    busyNote(b);
    for (int i = 0; i < 64; ++i) b.in[kReset][i] = 0.0f;
    b.hold(kDuration, duration);
    b.refresh();
    d.compute(64, b.inPtrs.data(), b.outPtrs.data());
    return b.out;
  };
  const auto reference = render(1.0f);
  for (float duration : {0.0f, -0.0f, -5.0f, -1e-30f, kNaN, -kInf}) {
    const auto out = render(duration);
    for (float s : out) ASSERT_TRUE(std::isfinite(s)) << "duration " << duration;
    EXPECT_EQ(bitsOfAll(reference), bitsOfAll(out)) << "duration " << duration;
  }
}

TEST_F(KorvidVoice, RecoversFromNonFiniteInputs) {
  const float bad[] = {kNaN, kInf, -kInf};
  for (bool resetToo : {true, false}) {
    SCOPED_TRACE(resetToo ? "every input non-finite" : "reset input clean");
    mydsp d{};
    d.init(44100);
    SignalBlock b(64);
    busyNote(b);
    for (int i = 16; i < 32; ++i) {
      for (int k = resetToo ? 0 : 1; k < SignalBlock::kInputs; ++k) b.in[k][i] = bad[(i + k) % 3];
    }
    b.refresh();
    d.compute(64, b.inPtrs.data(), b.outPtrs.data());
    for (int i = 32; i < 64; ++i) EXPECT_TRUE(std::isfinite(b.out[i])) << "sample " << i;
    EXPECT_TRUE(d.fModPhase[1] >= 0.0f && d.fModPhase[1] < 1.0f);
    EXPECT_TRUE(d.fCarPhase[1] >= 0.0f && d.fCarPhase[1] < 1.0f);
  }
}

}  // namespace
