// Every compiled form of korvid's compute, on every instruction set the
// processor has, against the plain form of the baseline set; and that plain
// form against a step-by-step reference. Same output bits and same final
// state (counters, elapsed count, both phases and the counting values) for
// random, special and musical inputs, every length from 1 to 130 and a few
// large ones, split calls, an output that shares each input's memory, and
// both floating-point modes.
#include "voices/korvid/korvid_forms.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "tests/forms/forms_support.h"
#include "tests/forms/fp_mode.h"
#include "tests/forms/reference_korvid.h"
#include "tests/forms/voice_inputs.h"
#include "voices/korvid/korvid.h"

namespace {

using forms_test::Outcome;
using korvid::mydsp;

// A block and the state it starts from.
struct Block : forms_test::Block {
  int ramp = 0;
  float elapsed = 0.0f, modPhase = 0.0f, carPhase = 0.0f;
};

// A block at 44100 Hz that starts from the given counters and phases.
Block startingAt(int ramp, float elapsed, float modPhase, float carPhase) {
  Block block;
  block.rate = 44100;
  block.ramp = ramp;
  block.elapsed = elapsed;
  block.modPhase = modPhase;
  block.carPhase = carPhase;
  return block;
}

std::vector<uint32_t> stateOf(const mydsp& v) {
  auto u = [](int i) { return static_cast<uint32_t>(i); };
  return {u(v.iRampSelect[0]),    u(v.iRampSelect[1]),         u(v.iRampCount[0]),
          u(v.iRampCount[1]),     bitsOf(v.fElapsedSelect[0]), bitsOf(v.fElapsedSelect[1]),
          bitsOf(v.fElapsed[0]),  bitsOf(v.fElapsed[1]),       bitsOf(v.fModPhase[0]),
          bitsOf(v.fModPhase[1]), bitsOf(v.fCarPhase[0]),      bitsOf(v.fCarPhase[1])};
}

void setUp(mydsp& voice, const Block& block) {
  voice.init(block.rate);
  voice.iRampSelect[0] = 17;
  voice.fElapsedSelect[0] = 3.5f;
  voice.iRampCount[0] = voice.iRampCount[1] = block.ramp;
  voice.fElapsed[0] = voice.fElapsed[1] = block.elapsed;
  voice.fModPhase[0] = voice.fModPhase[1] = block.modPhase;
  voice.fCarPhase[0] = voice.fCarPhase[1] = block.carPhase;
}

Outcome runForm(const Block& block, forms_test::Compute<mydsp> form) {
  mydsp voice;
  setUp(voice, block);
  Outcome o;
  o.out = forms_test::play(block, [&](int n, float** in, float* out) { form(voice, n, in, out); });
  o.state = stateOf(voice);
  return o;
}

Outcome runReference(const Block& block) {
  mydsp v;
  setUp(v, block);
  reference::Korvid ref{{mydsp::ftbl0, mydsp::ftbl1, mydsp::ftbl2, mydsp::ftbl3, mydsp::ftbl4,
                         mydsp::ftbl5, mydsp::ftbl6, mydsp::ftbl7, mydsp::ftbl8},
                        mydsp::ftbl9,
                        {v.iRampSelect[0], v.iRampSelect[1]},
                        {v.iRampCount[0], v.iRampCount[1]},
                        {v.fElapsedSelect[0], v.fElapsedSelect[1]},
                        {v.fElapsed[0], v.fElapsed[1]},
                        v.fInvSampleRate,
                        {v.fModPhase[0], v.fModPhase[1]},
                        {v.fCarPhase[0], v.fCarPhase[1]}};
  Outcome o;
  o.out = forms_test::play(block, [&](int n, float** in, float* out) { ref.compute(n, in, &out); });
  auto u = [](int i) { return static_cast<uint32_t>(i); };
  o.state = {u(ref.iRampSelect[0]),    u(ref.iRampSelect[1]),         u(ref.iRampCount[0]),
             u(ref.iRampCount[1]),     bitsOf(ref.fElapsedSelect[0]), bitsOf(ref.fElapsedSelect[1]),
             bitsOf(ref.fElapsed[0]),  bitsOf(ref.fElapsed[1]),       bitsOf(ref.fModPhase[0]),
             bitsOf(ref.fModPhase[1]), bitsOf(ref.fCarPhase[0]),      bitsOf(ref.fCarPhase[1])};
  return o;
}

// korvid's outputs are compared bit for bit, NaN included.
bool exactly(int) {
  return false;
}

const std::vector<forms_test::NamedForm<mydsp>>& forms() {
  static const auto all = forms_test::everyForm(&korvid::formsOfChosenTarget);
  return all;
}

// Every form against the baseline plain form, and that against the
// reference.
::testing::AssertionResult sameAsReference(const Block& block) {
  static const auto plain = forms_test::baselinePlain(&korvid::formsOfChosenTarget);
  const Outcome want = runForm(block, plain);
  ::testing::AssertionResult ref = forms_test::sameOutcome(runReference(block), want, exactly);
  if (!ref) return ref << " (plain form against the reference)";
  for (const auto& form : forms()) {
    ::testing::AssertionResult same =
        forms_test::sameOutcome(want, runForm(block, form.compute), exactly);
    if (!same) return same << " (" << form.name << ")";
  }
  return ::testing::AssertionSuccess();
}

// Notes as a patch plays them: reset pulses, durations, whole-number
// selectors that change from note to note.
std::vector<std::vector<float>> notes(std::mt19937& rng, int n) {
  std::vector<std::vector<float>> in(SignalBlock::kInputs, std::vector<float>(n));
  const float durations[] = {1.0f, 4.0f, 100.0f, 441.0f, 1000.5f, 5000.0f, 16777217.0f};
  int left = 0;
  float duration = 100.0f, pitch = 220.0f, ratio = 1.5f, sa = 2.0f, sb = 3.0f;
  for (int i = 0; i < n; ++i, --left) {
    if (left <= 0) {
      left = 1 + static_cast<int>(rng() % 3000);
      duration = durations[rng() % 7];
      pitch = 50.0f + static_cast<float>(rng() % 2000);
      ratio = 0.5f * static_cast<float>(rng() % 8);
      sa = static_cast<float>(static_cast<int>(rng() % 11) - 1);
      sb = static_cast<float>(static_cast<int>(rng() % 11) - 1);
    }
    in[0][i] = left > 0 && i % 997 < 3 ? 1.0f : 0.0f;
    in[1][i] = duration;
    in[2][i] = 0.5f;
    in[3][i] = pitch;
    in[4][i] = 1.0f;
    in[5][i] = 5.0f;
    in[6][i] = 0.5f;
    in[7][i] = ratio;
    in[8][i] = sa;
    in[9][i] = sb;
    in[10][i] = 0.0f;
  }
  return in;
}

class KorvidFormsTest : public ::testing::TestWithParam<FpMode> {};

TEST_P(KorvidFormsTest, RandomBlocksMatchTheReference) {
  const ScopedFpMode mode(GetParam());
  const int rates[] = {44100, 48000, 96000, 22050, 192000, 7, 1, 0};
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    Block block;
    block.rate = rates[rng() % 8];
    block.ramp = static_cast<int>(rng() % 101);
    block.elapsed = rng() % 2 ? 0.0f : static_cast<float>(rng() % 6000) * 0.5f;
    block.modPhase = voice_inputs::phase(rng);
    block.carPhase = voice_inputs::phase(rng);
    const int n = voice_inputs::length(rng);
    block.inputs = notes(rng, n);
    // Some inputs replaced by arbitrary vectors, special values included.
    for (int k = 0; k < SignalBlock::kInputs; ++k)
      if (rng() % 3 == 0) block.inputs[k] = voice_inputs::vector(rng, n);
    block.calls = voice_inputs::splits(rng, n);
    block.aliasInput = rng() % 4 == 0 ? static_cast<int>(rng() % 11) : -1;
    ASSERT_TRUE(sameAsReference(block)) << "seed " << seed;
  }
}

// Each input held at each special value during running notes: resets that
// truncate to neither 0 nor 1, durations of 0, -0, negative, NaN and beyond
// 2^24, selectors at -0, fractions and NaN, and non-finite frequencies.
TEST_P(KorvidFormsTest, EachInputAtEachSpecialValue) {
  const ScopedFpMode mode(GetParam());
  std::mt19937 rng(5);
  for (int input = 0; input < SignalBlock::kInputs; ++input) {
    for (float value : voice_inputs::specials()) {
      Block block = startingAt(0, 0.0f, 0.0f, 0.0f);
      const int n = 300;
      block.inputs = notes(rng, n);
      block.inputs[input].assign(n, value);
      block.calls = {1, 150, 149};
      block.aliasInput = -1;
      ASSERT_TRUE(sameAsReference(block)) << "input " << input << " at " << value;
    }
  }
}

// The counters of a chunk are taken in closed form only where that is exact
// (no reset, e0 + 1 ... e0 + len exact, one duration throughout or none that
// cuts in): starts at and around the borders of those conditions, with
// durations that cut in or not, held or changing, and resets placed at chunk
// edges, or values just inside the counting range.
TEST_P(KorvidFormsTest, CountersAtTheBordersOfTheirClosedForm) {
  const ScopedFpMode mode(GetParam());
  const float big = 16777216.0f;  // 2^24
  const float starts[] = {0.0f,
                          -0.0f,
                          0.5f,
                          1000.5f,
                          big - 700.0f,
                          big - 257.0f,
                          big - 256.0f,
                          big - 1.0f,
                          8388607.5f,
                          8388508.25f,
                          -1.0f,
                          voice_inputs::fromBits(0x7FC00000u),
                          voice_inputs::fromBits(1u)};
  const int ramps[] = {0, 99, 100, 150};
  // Durations and resets of sample i, for a chunk starting at e0.
  using Signal = float (*)(int i, float e0);
  const Signal durations[] = {
      [](int, float) { return 1000.0f; },
      [](int, float e0) { return e0 + 10.0f; },   // held, cuts in within the first chunk
      [](int, float e0) { return e0 + 1.0f; },    // held, reached at the first sample
      [](int, float e0) { return e0; },           // held, already reached
      [](int, float e0) { return e0 + 256.0f; },  // held, reached at a chunk's last sample
      [](int, float) { return voice_inputs::fromBits(1u); },
      [](int, float) { return -0.0f; },
      [](int, float) { return voice_inputs::fromBits(0x7FC00000u); },
      // Changing: never cuts in from 0, or cuts in after 30 samples.
      [](int i, float) { return 1000.0f + static_cast<float>(i); },
      [](int i, float e0) { return e0 + (i < 30 ? 40.0f : 5.0f); },
      [](int, float) { return -std::numeric_limits<float>::infinity(); },
      [](int, float) { return 16777217.0f; },
  };
  const Signal resets[] = {
      [](int, float) { return 0.0f; },
      [](int i, float) { return i == 63 || i == 319 ? 1.0f : 0.0f; },   // last of a chunk
      [](int i, float) { return i % 2 ? 0.99999994f : -0.99999994f; },  // still counting
      [](int i, float) { return i == 100 ? voice_inputs::fromBits(0x7FC00000u) : 0.0f; },
  };
  const int n = 700;
  std::mt19937 rng(11);
  for (float e0 : starts) {
    for (int ramp : ramps) {
      for (int d = 0; d < static_cast<int>(std::size(durations)); ++d) {
        for (int r = 0; r < static_cast<int>(std::size(resets)); ++r) {
          Block block = startingAt(ramp, e0, 0.25f, 0.5f);
          block.inputs = notes(rng, n);
          for (int i = 0; i < n; ++i) {
            block.inputs[0][i] = resets[r](i, e0);
            block.inputs[1][i] = durations[d](i, e0);
          }
          block.calls = {1, 2, 61, 64, 5, 256, 311};
          block.aliasInput = -1;
          ASSERT_TRUE(sameAsReference(block))
              << "start " << e0 << " ramp " << ramp << " durations " << d << " resets " << r;
        }
      }
    }
  }
}

// A chunk whose selectors keep the same bits throughout reads one table for
// all its samples, and one whose elapsed count and duration keep theirs too
// takes its envelope values once: selectors that change at a chunk's first
// or last sample, or only in their bits (0 and -0, two NaNs), against ones
// held, while the note moves (duration 500) or has ended (duration 40).
TEST_P(KorvidFormsTest, SelectorsHeldOrChangingWithinAChunk) {
  const ScopedFpMode mode(GetParam());
  const float nan = voice_inputs::fromBits(0x7FC00000u);
  const float otherNan = voice_inputs::fromBits(0xFFC00001u);
  const float pairs[][2] = {{2.0f, 2.0f},
                            {2.0f, 5.0f},
                            {0.0f, -0.0f},
                            {7.0f, 8.0f},
                            {nan, otherNan},
                            {3.0f, 3.5f},
                            {-0.0f, voice_inputs::fromBits(1u)}};
  const int changes[] = {0, 1, 63, 64, 255, 256, 299};
  const int n = 600;
  std::mt19937 rng(23);
  for (const auto& pair : pairs) {
    for (int at : changes) {
      for (int input : {8, 9}) {
        for (float duration : {500.0f, 40.0f}) {
          Block block = startingAt(40, 30.0f, 0.0f, 0.0f);
          block.inputs = notes(rng, n);
          for (int i = 0; i < n; ++i) {
            block.inputs[1][i] = duration;
            block.inputs[input][i] = i < at ? pair[0] : pair[1];
          }
          block.calls = {64, 192, 256, 88};
          block.aliasInput = -1;
          ASSERT_TRUE(sameAsReference(block))
              << "input " << input << " from " << pair[0] << " to " << pair[1] << " at " << at
              << " duration " << duration;
        }
      }
    }
  }
}

TEST_P(KorvidFormsTest, EveryLengthInOneCall) {
  const ScopedFpMode mode(GetParam());
  for (int n : forms_test::lengthsToTry()) {
    std::mt19937 rng(static_cast<uint32_t>(n));
    Block block;
    block.ramp = n % 3 == 0 ? 100 : 0;
    block.elapsed = n % 3 == 0 ? 5000.0f : 0.0f;
    block.modPhase = 0.5f;
    block.carPhase = 0.999f;
    block.inputs = notes(rng, n);
    block.calls = {n};
    ASSERT_TRUE(sameAsReference(block)) << "notes, length " << n;
    for (int k = 0; k < SignalBlock::kInputs; k += 2)
      block.inputs[k] = voice_inputs::vector(rng, n);
    ASSERT_TRUE(sameAsReference(block)) << "random, length " << n;
  }
}

TEST_P(KorvidFormsTest, OutputSharingEachInput) {
  const ScopedFpMode mode(GetParam());
  std::mt19937 rng(41);
  for (int input = 0; input < SignalBlock::kInputs; ++input) {
    Block block;
    block.inputs = notes(rng, 900);
    block.inputs[input] = voice_inputs::vector(rng, 900);
    block.calls = {5, 64, 300, 1, 530};
    block.aliasInput = input;
    ASSERT_TRUE(sameAsReference(block)) << "output shares input " << input;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, KorvidFormsTest, ::testing::ValuesIn(kFpModes), fpModeName);

}  // namespace
