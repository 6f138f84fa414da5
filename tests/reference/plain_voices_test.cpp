// Both voices and all their tables held against the plain statement in
// plain_voices.h, which builds its own tables and shares no code with the
// processors: every table entry, random blocks (inputs of every kind,
// several rates, split calls, varied starting state) and a table of border
// cases, through the dispatching compute and every compiled form, output and
// final state bit for bit, in both floating-point modes.
#include "tests/reference/plain_voices.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/forms/forms_support.h"
#include "tests/forms/fp_mode.h"
#include "tests/forms/voice_inputs.h"
#include "tests/support/bits.h"
#include "voices/korvid/korvid.h"
#include "voices/korvid/korvid_forms.h"
#include "voices/selvan/selvan.h"
#include "voices/selvan/selvan_forms.h"

namespace {

using forms_test::hexOf;

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kSub = voice_inputs::fromBits(0x00000001u);
const float kMaxSub = voice_inputs::fromBits(0x007FFFFFu);

const plain::KorvidTables& plainTables() {
  static const plain::KorvidTables tables = plain::korvidTables();
  return tables;
}

::testing::AssertionResult sameEntries(const std::vector<float>& want, const float* got,
                                       const std::string& name) {
  for (size_t i = 0; i < want.size(); ++i)
    if (bitsOf(want[i]) != bitsOf(got[i]))
      return ::testing::AssertionFailure()
             << name << " entry " << i << ": expected " << hexOf(bitsOf(want[i])) << " (" << want[i]
             << ") got " << hexOf(bitsOf(got[i])) << " (" << got[i] << ")";
  return ::testing::AssertionSuccess();
}

TEST(PlainTables, EveryEntryOfEveryTable) {
  korvid::mydsp::fillTables();
  selvan::mydsp::fillTables();
  const plain::KorvidTables& t = plainTables();
  const float* const envelopes[] = {
      korvid::mydsp::ftbl0, korvid::mydsp::ftbl1, korvid::mydsp::ftbl2,
      korvid::mydsp::ftbl3, korvid::mydsp::ftbl4, korvid::mydsp::ftbl5,
      korvid::mydsp::ftbl6, korvid::mydsp::ftbl7, korvid::mydsp::ftbl8};
  for (int e = 0; e < 9; ++e)
    EXPECT_TRUE(sameEntries(t.envelope[e], envelopes[e], "korvid ftbl" + std::to_string(e)));
  EXPECT_TRUE(sameEntries(t.sine, korvid::mydsp::ftbl9, "korvid ftbl9"));
  EXPECT_TRUE(sameEntries(t.sine, selvan::mydsp::ftbl0, "selvan ftbl0"));
}

// ---- inputs ----

int pick(std::mt19937& rng, int count) {
  return static_cast<int>(rng() % uint32_t(count));
}

template <size_t N>
float oneOf(std::mt19937& rng, const float (&values)[N]) {
  return values[pick(rng, static_cast<int>(N))];
}

// Held at one value, or one value per sample, drawn from `values`.
template <size_t N>
std::vector<float> drawn(std::mt19937& rng, int n, const float (&values)[N]) {
  std::vector<float> v(n);
  const bool held = pick(rng, 2) == 0;
  const float x = oneOf(rng, values);
  for (float& s : v) s = held ? x : oneOf(rng, values);
  return v;
}

// Runs of "let run" and "hold" values of random lengths.
std::vector<float> resets(std::mt19937& rng, int n) {
  const float run[] = {0.0f, -0.0f, 0.7f, -0.5f, 0.99999994f, -0.99999994f, kSub, -kSub};
  const float hold[] = {1.0f, 1.9f, -1.0f, 2.0f, 1e9f, -3e38f, kInf, -kInf, kNaN};
  std::vector<float> v(n);
  bool holding = pick(rng, 3) == 0;
  for (int i = 0; i < n;) {
    const int len = 1 + pick(rng, pick(rng, 2) ? 8 : 200);
    const float x = holding ? oneOf(rng, hold) : oneOf(rng, run);
    for (int j = 0; j < len && i < n; ++j, ++i) v[i] = x;
    holding = !holding;
  }
  return v;
}

// Durations: held whole or fractional lengths, changes within the block, and
// the values without a valid position.
std::vector<float> durations(std::mt19937& rng, int n) {
  const float odd[] = {0.0f,    -0.0f,  -1.0f, -50.5f, kNaN,        kInf,        -kInf, kSub,
                       kMaxSub, 1e-30f, 0.5f,  1.0f,   16777216.0f, 16777217.0f, 3e38f};
  std::vector<float> v(n);
  switch (pick(rng, 4)) {
    case 0: {  // one whole length
      const float d = static_cast<float>(1 + pick(rng, 400));
      for (float& s : v) s = d;
      break;
    }
    case 1: {  // a length that changes now and then, now and then odd
      float d = 1.0f + static_cast<float>(pick(rng, 300)) * 0.25f;
      for (float& s : v) {
        if (pick(rng, 40) == 0) d = pick(rng, 3) ? 1.0f + float(pick(rng, 300)) : oneOf(rng, odd);
        s = d;
      }
      break;
    }
    case 2:
      v = drawn(rng, n, odd);
      break;
    default:
      v = voice_inputs::vector(rng, n);
      break;
  }
  return v;
}

// Envelope selectors: the nine shapes, and values that pick the default.
std::vector<float> selectors(std::mt19937& rng, int n) {
  const float values[] = {0.0f, 1.0f, 2.0f,  3.0f, 4.0f, 5.0f,  6.0f, 7.0f,       8.0f,       -0.0f,
                          2.5f, 9.0f, -1.0f, kNaN, kSub, -kSub, kInf, 7.0000005f, 0.99999994f};
  return pick(rng, 4) ? drawn(rng, n, values) : voice_inputs::vector(rng, n);
}

// A musical value in [lo, hi), or any input at all now and then.
std::vector<float> musical(std::mt19937& rng, int n, float lo, float hi) {
  if (pick(rng, 4) == 0) return voice_inputs::vector(rng, n);
  std::uniform_real_distribution<float> real(lo, hi);
  std::vector<float> v(n);
  const bool held = pick(rng, 2) == 0;
  const float x = real(rng);
  for (float& s : v) s = held ? x : real(rng);
  return v;
}

const int kRates[] = {44100, 48000, 96000, 22050, 192000, 1, 3, 7, 0, -44100};

int rate(std::mt19937& rng) {
  return pick(rng, 2) ? kRates[0] : kRates[pick(rng, static_cast<int>(std::size(kRates)))];
}

using forms_test::Block;
using forms_test::Outcome;
using forms_test::play;
using forms_test::sameOutcome;

std::string describe(const Block& b) {
  std::string s = "rate " + std::to_string(b.rate) + ", calls";
  for (int len : b.calls) s += " " + std::to_string(len);
  return s;
}

// Each way into a voice: the dispatching compute and every compiled form.
template <class Processor>
struct Way {
  std::string name;
  std::function<void(Processor&, int, float**, float*)> compute;
};

template <class Processor>
std::vector<Way<Processor>> everyWay(movra::VoiceForms<Processor> (*chosen)()) {
  std::vector<Way<Processor>> ways;
  ways.push_back({"dispatching compute", [](Processor& p, int n, float** in, float* out) {
                    float* outs[1] = {out};
                    p.compute(n, in, outs);
                  }});
  for (const auto& form : forms_test::everyForm(chosen)) ways.push_back({form.name, form.compute});
  return ways;
}

// Plays the block through the plain voice and through each way into the
// processor, both set up alike by `setUp` (after init); the first difference
// in output or in `stateOf`. Input `untouched` (if any) is handed over as a
// null pointer to the processor.
template <class Processor, class Plain, class SetUp, class StateOf>
::testing::AssertionResult matchesPlain(const Block& block, Plain ref, SetUp setUp, StateOf stateOf,
                                        const std::function<bool(int)>& anyNaN,
                                        const std::vector<Way<Processor>>& ways,
                                        int untouched = -1) {
  setUp(ref);
  Outcome want;
  want.out = play(block, [&](int n, float** in, float* out) { ref.compute(n, in, out); });
  want.state = stateOf(ref);
  for (const auto& way : ways) {
    Processor voice;
    voice.init(block.rate);
    setUp(voice);
    Outcome got;
    got.out = play(block, [&](int n, float** in, float* out) {
      if (untouched >= 0) in[untouched] = nullptr;
      way.compute(voice, n, in, out);
    });
    got.state = stateOf(voice);
    auto same = sameOutcome(want, got, anyNaN);
    if (!same) return same << ", " << way.name << ", " << describe(block);
  }
  return ::testing::AssertionSuccess();
}

// ---- korvid ----

// The counters and phases a block starts from.
struct KorvidStart {
  int ramp;
  float elapsed, modPhase, carPhase;
};

const KorvidStart kNewKorvid = {0, 0.0f, 0.0f, 0.0f};

KorvidStart korvidStart(std::mt19937& rng) {
  if (pick(rng, 2)) return kNewKorvid;
  const float elapsed[] = {0.0f,        1.0f,        37.0f, 99.5f, 1000.0f,
                           16777214.0f, 16777216.0f, -3.0f, -kInf};
  return {pick(rng, 101), oneOf(rng, elapsed), voice_inputs::phase(rng), voice_inputs::phase(rng)};
}

// The bits of an elapsed count as every later operation sees them. Under
// denormals-are-zero a subnormal count (a subnormal duration picked) reads
// as the zero of its sign; whether the pick stores the subnormal or that
// zero depends on the compiler (clang makes the pick a minimum instruction,
// which reads its operands as zero; GCC keeps a select), so the two count as
// one here.
uint32_t elapsedBits(float v) {
  const uint32_t b = bitsOf(v);
  const bool subnormal = (b & 0x7F800000u) == 0 && (b & 0x007FFFFFu) != 0;
  return subnormal && fpmode::flushToZeroSet() ? (b & 0x80000000u) : b;
}

// What carries over to the next call, and the reset values.
template <class Voice>
std::vector<uint32_t> korvidState(const Voice& v) {
  return {uint32_t(v.iRampCount[0]),  uint32_t(v.iRampCount[1]), elapsedBits(v.fElapsed[0]),
          elapsedBits(v.fElapsed[1]), bitsOf(v.fModPhase[0]),    bitsOf(v.fModPhase[1]),
          bitsOf(v.fCarPhase[0]),     bitsOf(v.fCarPhase[1]),    uint32_t(v.iRampSelect[1]),
          bitsOf(v.fElapsedSelect[1])};
}

// The output of a korvid voice can be NaN only through the amplitude
// input, whose NaN (or the product's own) comes out unchanged: no NaN may
// differ. Input 10 is never touched.
::testing::AssertionResult korvidMatches(const Block& block, const KorvidStart& start,
                                         const std::vector<Way<korvid::mydsp>>& ways) {
  const auto setUp = [&](auto& v) {
    v.iRampCount[0] = v.iRampCount[1] = start.ramp;
    v.fElapsed[0] = v.fElapsed[1] = start.elapsed;
    v.fModPhase[0] = v.fModPhase[1] = start.modPhase;
    v.fCarPhase[0] = v.fCarPhase[1] = start.carPhase;
  };
  return matchesPlain(
      block, plain::Korvid(plainTables(), block.rate), setUp,
      [](const auto& v) { return korvidState(v); }, [](int) { return false; }, ways, 10);
}

Block korvidBlock(std::mt19937& rng, int n) {
  Block b;
  b.rate = rate(rng);
  b.inputs.resize(11);
  b.inputs[0] = resets(rng, n);
  b.inputs[1] = durations(rng, n);
  b.inputs[2] = musical(rng, n, -1.0f, 1.0f);
  b.inputs[3] = musical(rng, n, -200.0f, 20000.0f);
  b.inputs[4] = musical(rng, n, 0.0f, 2.0f);
  b.inputs[5] = musical(rng, n, 0.0f, 20.0f);
  b.inputs[6] = musical(rng, n, 0.0f, 5.0f);
  b.inputs[7] = musical(rng, n, 0.0f, 8.0f);
  b.inputs[8] = selectors(rng, n);
  b.inputs[9] = selectors(rng, n);
  b.inputs[10] = voice_inputs::vector(rng, n);
  b.calls = voice_inputs::splits(rng, n);
  return b;
}

// ---- selvan ----

::testing::AssertionResult selvanMatches(const Block& block, float modPhase, float carPhase,
                                         const std::vector<Way<selvan::mydsp>>& ways) {
  const auto setUp = [&](auto& v) {
    v.fModPhase[0] = v.fModPhase[1] = modPhase;
    v.fCarPhase[0] = v.fCarPhase[1] = carPhase;
  };
  const auto stateOf = [](const auto& v) {
    return std::vector<uint32_t>{bitsOf(v.fModPhase[0]), bitsOf(v.fModPhase[1]),
                                 bitsOf(v.fCarPhase[0]), bitsOf(v.fCarPhase[1])};
  };
  // Which of two NaN factors of the amplitude comes out is the compiler's
  // choice of operand order.
  const auto bothNaN = [&](int i) {
    return std::isnan(block.inputs[3][i]) && std::isnan(block.inputs[4][i]);
  };
  return matchesPlain(block, plain::Selvan(plainTables().sine, block.rate), setUp, stateOf, bothNaN,
                      ways);
}

Block selvanBlock(std::mt19937& rng, int n) {
  Block b;
  b.rate = rate(rng);
  b.inputs.resize(11);
  const float lo[] = {-20000, 0, -500, -1, 0, -2000, 0, -500, -500, -5000, 0};
  const float hi[] = {20000, 2, 500, 1, 2, 2000, 2, 500, 500, 5000, 2};
  for (int k = 0; k < 11; ++k) b.inputs[k] = musical(rng, n, lo[k], hi[k]);
  b.calls = voice_inputs::splits(rng, n);
  return b;
}

// ---- border cases, every input held over a short block ----

struct Held {
  const char* what;
  int rate;
  std::vector<float> in;  // the 11 inputs
  KorvidStart start;      // selvan takes only the phases
};

Block heldBlock(const Held& h, int n, std::mt19937& rng) {
  Block b;
  b.rate = h.rate;
  for (float x : h.in) b.inputs.push_back(std::vector<float>(n, x));
  b.calls = voice_inputs::splits(rng, n);
  return b;
}

const float kBelowOne = 1.0f - 0x1p-24f;  // the largest phase below 1

// korvid inputs: reset, duration, amplitude, carrier, scale, index high,
// index low, ratio, amplitude selector, index selector, unused.
const Held kKorvidBorders[] = {
    {"reset 0.7 runs the note", 44100, {0.7f, 50, 1, 440, 1, 2, 0, 1, 3, 0, 0}, kNewKorvid},
    {"reset -0.5 runs the note", 44100, {-0.5f, 50, 1, 440, 1, 2, 0, 1, 3, 0, 0}, kNewKorvid},
    {"reset 1.9 holds", 44100, {1.9f, 50, 1, 440, 1, 2, 0, 1, 3, 0, 0}, {40, 20, 0.3f, 0.6f}},
    {"reset -1 holds", 44100, {-1, 50, 1, 440, 1, 2, 0, 1, 3, 0, 0}, {40, 20, 0.3f, 0.6f}},
    {"reset 2 holds", 44100, {2, 50, 1, 440, 1, 2, 0, 1, 3, 0, 0}, {40, 20, 0.3f, 0.6f}},
    {"reset NaN holds", 44100, {kNaN, 50, 1, 440, 1, 2, 0, 1, 3, 0, 0}, {40, 20, 0.3f, 0.6f}},
    {"reset -inf holds", 44100, {-kInf, 50, 1, 440, 1, 2, 0, 1, 3, 0, 0}, {40, 20, 0.3f, 0.6f}},
    {"elapsed count stops at 2^24",
     44100,
     {0, 3e7f, 1, 440, 1, 2, 0, 1, 3, 5, 0},
     {100, 16777214.0f, 0.5f, 0.25f}},
    {"duration 0", 44100, {0, 0, 1, 440, 1, 2, 0, 1, 1, 2, 0}, {10, 5, 0, 0}},
    {"duration -0", 44100, {0, -0.0f, 1, 440, 1, 2, 0, 1, 1, 2, 0}, {10, 5, 0, 0}},
    {"duration -0 from reset", 44100, {0, -0.0f, 1, 440, 1, 2, 0, 1, 1, 2, 0}, kNewKorvid},
    {"duration below the elapsed count",
     44100,
     {0, 3.5f, 1, 440, 1, 2, 0, 1, 4, 6, 0},
     {10, 20, 0, 0}},
    {"duration negative mid-note", 44100, {0, -5, 1, 440, 1, 2, 0, 1, 0, 8, 0}, {37, 37, 0, 0}},
    {"duration NaN", 44100, {0, kNaN, 1, 440, 1, 2, 0, 1, 5, 6, 0}, {3, 3, 0, 0}},
    {"duration inf", 44100, {0, kInf, 1, 440, 1, 2, 0, 1, 5, 6, 0}, {3, 3, 0, 0}},
    {"duration -inf", 44100, {0, -kInf, 1, 440, 1, 2, 0, 1, 5, 6, 0}, {3, 3, 0, 0}},
    {"duration subnormal", 44100, {0, kSub, 1, 440, 1, 2, 0, 1, 5, 6, 0}, kNewKorvid},
    {"duration tiny", 44100, {0, 1e-30f, 1, 440, 1, 2, 0, 1, 5, 6, 0}, kNewKorvid},
    {"duration fractional", 44100, {0, 2.5f, 1, 440, 1, 2, 0, 1, 7, 1, 0}, kNewKorvid},
    {"selectors -0", 44100, {0, 30, 1, 440, 1, 2, 0, 1, -0.0f, -0.0f, 0}, kNewKorvid},
    {"selectors subnormal", 44100, {0, 30, 1, 440, 1, 2, 0, 1, kSub, -kSub, 0}, kNewKorvid},
    {"selectors just above 7", 44100, {0, 30, 1, 440, 1, 2, 0, 1, 7.0000005f, 9, 0}, kNewKorvid},
    {"selectors NaN and -1", 44100, {0, 30, 1, 440, 1, 2, 0, 1, kNaN, -1, 0}, kNewKorvid},
    {"amplitude inf on a zero envelope",
     44100,
     {0, 4, kInf, 440, 1, 2, 0, 1, 7, 0, 0},
     {50, 50, 0, 0}},
    {"amplitude NaN",
     44100,
     {0, 4, voice_inputs::fromBits(0x7FC12345u), 440, 1, 2, 0, 1, 7, 0, 0},
     kNewKorvid},
    {"amplitude -1 with a zero carrier", 4, {0, 4, -1, 1, 1, 0, 0, 0, 3, 0, 0}, kNewKorvid},
    {"carrier a quarter of the rate", 44100, {0, 4, 1, 11025, 1, 0, 0, 0, 3, 0, 0}, kNewKorvid},
    {"carrier just below a whole cycle", 1, {0, 4, 1, -0x1p-26f, 1, 0, 0, 0, 3, 0, 0}, kNewKorvid},
    {"carrier at the largest phase",
     44100,
     {0, 4, 1, 0, 1, 0, 0, 0, 3, 0, 0},
     {0, 0, kBelowOne, kBelowOne}},
    {"modulator frequency inf", 44100, {0, 40, 1, 440, 1, 2, 0, kInf, 3, 0, 0}, kNewKorvid},
    {"index inf", 44100, {0, 40, 1, 440, 1, kInf, 0, 1, 3, 0, 0}, kNewKorvid},
    {"carrier NaN", 44100, {0, 40, 1, kNaN, 1, 2, 0, 1, 3, 0, 0}, kNewKorvid},
    {"huge carrier", 44100, {0, 40, 1, 3e38f, 10, 2, 0, 1, 3, 0, 0}, kNewKorvid},
    {"rate 0", 0, {0, 40, 1, 440, 1, 2, 0, 1, 3, 0, 0}, kNewKorvid},
    {"rate 1", 1, {0, 40, 1, 0.3f, 1, 2, 0.5f, 1.5f, 3, 4, 0}, kNewKorvid},
    {"rate 3", 3, {0, 40, 1, 1, 1, 2, 0.5f, 1.5f, 3, 4, 0}, kNewKorvid},
    {"negative rate", -44100, {0, 40, 1, 440, 1, 2, 0.5f, 1.5f, 3, 4, 0}, kNewKorvid},
    {"unused input NaN", 44100, {0, 40, 1, 440, 1, 2, 0.5f, 1.5f, 3, 4, kNaN}, kNewKorvid},
};

// selvan inputs: carrier frequency, scale, offset, amplitude, scale,
// modulator frequency, scale, two offsets, depth, scale.
const Held kSelvanBorders[] = {
    {"all zero", 44100, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kNewKorvid},
    {"carrier a quarter of the rate", 44100, {11025, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}, kNewKorvid},
    {"carrier minus a quarter", 44100, {-11025, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}, kNewKorvid},
    {"offset minus a quarter", 44100, {0, 1, -11025, 1, 1, 0, 0, 0, 0, 0, 0}, kNewKorvid},
    {"carrier just below a whole cycle", 1, {0, 1, -0x1p-26f, 1, 1, 0, 0, 0, 0, 0, 0}, kNewKorvid},
    {"modulator just below a whole cycle",
     1,
     {0, 1, 0, 1, 1, -0x1p-25f, 1, 0, 0, 1, 1},
     kNewKorvid},
    {"both at the largest phase",
     44100,
     {0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
     {0, 0, kBelowOne, kBelowOne}},
    {"amplitude 0 with a running carrier",
     44100,
     {440, 1, 0, 0, 1, 200, 1, 0, 0, 300, 1},
     kNewKorvid},
    {"depth inf on a zero modulator", 44100, {440, 1, 0, 1, 1, 0, 0, 0, 0, kInf, 1}, kNewKorvid},
    {"modulator NaN", 44100, {440, 1, 0, 1, 1, kNaN, 1, 0, 0, 300, 1}, kNewKorvid},
    {"amplitude NaN times NaN",
     44100,
     {440, 1, 0, voice_inputs::fromBits(0x7FC00001u), voice_inputs::fromBits(0xFFC00002u), 0, 0, 0,
      0, 0, 0},
     kNewKorvid},
    {"amplitude NaN payload",
     44100,
     {440, 1, 0, voice_inputs::fromBits(0x7FC12345u), 1, 0, 0, 0, 0, 0, 0},
     kNewKorvid},
    {"subnormal frequencies",
     1,
     {kSub, 1, kMaxSub, 1, 1, kSub, 1, kSub, -kSub, kMaxSub, 1},
     kNewKorvid},
    {"huge frequencies", 44100, {3e38f, 10, 0, 1, 1, 3e38f, 3e38f, 0, 0, 1, 1}, kNewKorvid},
    {"rate 0", 0, {440, 1, 0, 1, 1, 200, 1, 0, 0, 300, 1}, kNewKorvid},
    {"rate 1", 1, {0.3f, 1, 0.01f, 1, 1, 0.7f, 1, 0.05f, 0.05f, 0.2f, 1}, kNewKorvid},
    {"rate 7", 7, {1, 1, 0.5f, 1, 1, 2, 1, 0.5f, 0, 3, 1}, kNewKorvid},
    {"negative rate", -48000, {440, 1, 0, 1, 1, 200, 1, 0, 0, 300, 1}, kNewKorvid},
};

class PlainVoices : public ::testing::TestWithParam<FpMode> {};

TEST_P(PlainVoices, KorvidRandomBlocks) {
  std::mt19937 rng(20261222u);
  const auto ways = everyWay<korvid::mydsp>(&korvid::formsOfChosenTarget);
  ScopedFpMode scoped(GetParam());
  for (int b = 0; b < 40; ++b) {
    const Block block = korvidBlock(rng, 1 + pick(rng, 300));
    ASSERT_TRUE(korvidMatches(block, korvidStart(rng), ways)) << "block " << b;
  }
}

TEST_P(PlainVoices, SelvanRandomBlocks) {
  std::mt19937 rng(20261223u);
  const auto ways = everyWay<selvan::mydsp>(&selvan::formsOfChosenTarget);
  ScopedFpMode scoped(GetParam());
  for (int b = 0; b < 40; ++b) {
    const Block block = selvanBlock(rng, 1 + pick(rng, 300));
    const bool fresh = pick(rng, 2) == 0;
    const float mod = fresh ? 0.0f : voice_inputs::phase(rng);
    const float car = fresh ? 0.0f : voice_inputs::phase(rng);
    ASSERT_TRUE(selvanMatches(block, mod, car, ways)) << "block " << b;
  }
}

TEST_P(PlainVoices, KorvidBorderCases) {
  std::mt19937 rng(7u);
  const auto ways = everyWay<korvid::mydsp>(&korvid::formsOfChosenTarget);
  ScopedFpMode scoped(GetParam());
  for (const Held& h : kKorvidBorders)
    EXPECT_TRUE(korvidMatches(heldBlock(h, 70, rng), h.start, ways)) << h.what;
}

TEST_P(PlainVoices, SelvanBorderCases) {
  std::mt19937 rng(8u);
  const auto ways = everyWay<selvan::mydsp>(&selvan::formsOfChosenTarget);
  ScopedFpMode scoped(GetParam());
  for (const Held& h : kSelvanBorders)
    EXPECT_TRUE(selvanMatches(heldBlock(h, 70, rng), h.start.modPhase, h.start.carPhase, ways))
        << h.what;
}

INSTANTIATE_TEST_SUITE_P(Modes, PlainVoices, ::testing::ValuesIn(kFpModes), fpModeName);

}  // namespace
