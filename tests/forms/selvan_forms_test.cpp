// Every compiled form of selvan's compute, on every instruction set the
// processor has, against the plain form of the baseline set; and that plain
// form against a step-by-step reference. Same output bits and same final
// state for random, special and musical inputs, every length from 1 to 130
// and a few large ones, split calls, an output that shares each input's
// memory, and both floating-point modes.
#include "voices/selvan/selvan_forms.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/forms/forms_support.h"
#include "tests/forms/fp_mode.h"
#include "tests/forms/reference_selvan.h"
#include "tests/forms/voice_inputs.h"
#include "voices/selvan/selvan.h"

namespace {

using forms_test::Block;
using forms_test::Outcome;
using selvan::mydsp;

// Phases a block starts from.
struct Start {
  float modPhase = 0.0f, carPhase = 0.0f;
};

std::vector<uint32_t> stateOf(const mydsp& v) {
  return {bitsOf(v.fModPhase[0]), bitsOf(v.fModPhase[1]), bitsOf(v.fCarPhase[0]),
          bitsOf(v.fCarPhase[1])};
}

Outcome runForm(const Block& block, const Start& start, forms_test::Compute<mydsp> form) {
  mydsp voice;
  voice.init(block.rate);
  voice.fModPhase[0] = voice.fModPhase[1] = start.modPhase;
  voice.fCarPhase[0] = voice.fCarPhase[1] = start.carPhase;
  Outcome o;
  o.out = forms_test::play(block, [&](int n, float** in, float* out) { form(voice, n, in, out); });
  o.state = stateOf(voice);
  return o;
}

Outcome runReference(const Block& block, const Start& start) {
  mydsp voice;
  voice.init(block.rate);
  reference::Selvan ref{mydsp::ftbl0,
                        voice.fInvSampleRate,
                        {start.modPhase, start.modPhase},
                        {start.carPhase, start.carPhase}};
  Outcome o;
  o.out = forms_test::play(block, [&](int n, float** in, float* out) { ref.compute(n, in, &out); });
  o.state = {bitsOf(ref.fModPhase[0]), bitsOf(ref.fModPhase[1]), bitsOf(ref.fCarPhase[0]),
             bitsOf(ref.fCarPhase[1])};
  return o;
}

// Forms are compared bit for bit, NaN included. Against the reference,
// where both amplitude factors are NaN, only NaN-ness is compared: which of
// the two NaNs its product returns is its compiler's choice.
bool exactly(int) {
  return false;
}
std::function<bool(int)> nanTolerance(const Block& block) {
  return
      [&block](int i) { return std::isnan(block.inputs[3][i]) && std::isnan(block.inputs[4][i]); };
}

class SelvanFormsTest : public ::testing::TestWithParam<FpMode> {
 protected:
  // Every form against the baseline plain form on one block.
  ::testing::AssertionResult everyFormMatches(const Block& block, const Start& start = {}) {
    const Outcome want = runForm(block, start, plain_);
    for (const auto& form : forms_) {
      ::testing::AssertionResult same =
          forms_test::sameOutcome(want, runForm(block, start, form.compute), exactly);
      if (!same) return same << " (" << form.name << ")";
    }
    return ::testing::AssertionSuccess();
  }

  const std::vector<forms_test::NamedForm<mydsp>> forms_ =
      forms_test::everyForm(&selvan::formsOfChosenTarget);
  const forms_test::Compute<mydsp> plain_ = forms_test::baselinePlain(&selvan::formsOfChosenTarget);
};

Block randomBlock(uint32_t seed) {
  std::mt19937 rng(seed);
  const int rates[] = {44100, 48000, 96000, 22050, 192000, 7, 1, 0};
  Block block;
  block.rate = rates[rng() % 8];
  const int n = voice_inputs::length(rng);
  for (int k = 0; k < SignalBlock::kInputs; ++k)
    block.inputs.push_back(voice_inputs::vector(rng, n));
  block.calls = voice_inputs::splits(rng, n);
  block.aliasInput = rng() % 4 == 0 ? static_cast<int>(rng() % 11) : -1;
  return block;
}

Start randomStart(uint32_t seed) {
  std::mt19937 rng(seed * 7919u);
  return {voice_inputs::phase(rng), voice_inputs::phase(rng)};
}

// A voice as patches play it: held or slowly moving parameters at musical
// frequencies, the depth now below and now above the carrier frequency.
Block musicalBlock(uint32_t seed, int n) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float carrier = 20.0f + 900.0f * unit(rng) * unit(rng);
  const float modulator = 10.0f + 2500.0f * unit(rng) * unit(rng);
  const float depth = carrier * (0.2f + 1.2f * unit(rng));
  const float wobble = seed % 3 == 0 ? 0.0f : 0.3f * unit(rng);
  const float speed = 0.0005f + 0.01f * unit(rng);
  const float sign = seed % 7 == 0 ? -1.0f : 1.0f;
  Block block;
  block.rate = seed % 5 == 0 ? 48000 : 44100;
  block.inputs.assign(SignalBlock::kInputs, std::vector<float>(n, 0.0f));
  for (int i = 0; i < n; ++i) {
    const float swing = std::sin(speed * static_cast<float>(i));
    block.inputs[0][i] = sign * carrier * (1.0f + wobble * swing);
    block.inputs[1][i] = 1.0f;
    block.inputs[3][i] = 0.2f;
    block.inputs[4][i] = 1.0f;
    block.inputs[5][i] = modulator;
    block.inputs[6][i] = 1.0f;
    block.inputs[9][i] = depth * (1.0f - wobble * swing);
    block.inputs[10][i] = 1.0f;
  }
  block.calls = {n};
  return block;
}

TEST_P(SelvanFormsTest, EveryInstructionSetIsReached) {
  ASSERT_FALSE(forms_.empty());
  for (const auto& form : forms_) EXPECT_NE(form.compute, nullptr) << form.name;
}

TEST_P(SelvanFormsTest, PlainFormMatchesTheStepByStepReference) {
  const ScopedFpMode mode(GetParam());
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const Block block = randomBlock(seed);
    const Start start = randomStart(seed);
    ASSERT_TRUE(forms_test::sameOutcome(runReference(block, start), runForm(block, start, plain_),
                                        nanTolerance(block)))
        << "seed " << seed;
  }
}

TEST_P(SelvanFormsTest, RandomBlocksInSplitCalls) {
  const ScopedFpMode mode(GetParam());
  for (uint32_t seed = 1; seed <= 150; ++seed)
    ASSERT_TRUE(everyFormMatches(randomBlock(seed), randomStart(seed))) << "seed " << seed;
}

TEST_P(SelvanFormsTest, EveryLengthInOneCall) {
  const ScopedFpMode mode(GetParam());
  for (int n : forms_test::lengthsToTry()) {
    Block musical = musicalBlock(static_cast<uint32_t>(n), n);
    ASSERT_TRUE(everyFormMatches(musical, {0.75f, 0.999f})) << "musical, length " << n;
    Block random = randomBlock(static_cast<uint32_t>(n) + 1000u);
    random.inputs = musical.inputs;
    for (int k = 0; k < SignalBlock::kInputs; k += 3) {
      std::mt19937 rng(static_cast<uint32_t>(n * 11 + k));
      random.inputs[k] = voice_inputs::vector(rng, n);
    }
    random.calls = {n};
    random.aliasInput = -1;
    ASSERT_TRUE(everyFormMatches(random)) << "random, length " << n;
  }
}

TEST_P(SelvanFormsTest, OutputSharingEachInput) {
  const ScopedFpMode mode(GetParam());
  for (int input = 0; input < SignalBlock::kInputs; ++input) {
    for (uint32_t seed : {3u, 4u}) {
      Block block = seed == 3 ? musicalBlock(seed, 700) : randomBlock(seed);
      block.calls = {5, 64, 300, 1, static_cast<int>(block.length()) - 370};
      if (block.calls.back() <= 0) block.calls = {block.length()};
      block.aliasInput = input;
      ASSERT_TRUE(everyFormMatches(block)) << "output shares input " << input << ", seed " << seed;
    }
  }
}

// Each input held at each special value while the others play a moving
// voice: reaches the mended phases (1.0 and NaN) and the huge increments
// in both oscillators.
TEST_P(SelvanFormsTest, EachInputAtEachSpecialValue) {
  const ScopedFpMode mode(GetParam());
  for (int input = 0; input < SignalBlock::kInputs; ++input) {
    for (float value : voice_inputs::specials()) {
      Block block;
      const int n = 300;
      for (int k = 0; k < SignalBlock::kInputs; ++k) {
        std::vector<float> v(n);
        for (int i = 0; i < n; ++i) v[i] = 100.0f + 37.0f * static_cast<float>(k) + 0.5f * i;
        block.inputs.push_back(v);
      }
      block.inputs[input].assign(n, value);
      block.calls = {1, 150, 149};
      ASSERT_TRUE(everyFormMatches(block)) << "input " << input << " at " << value;
      ASSERT_TRUE(forms_test::sameOutcome(runReference(block, {}), runForm(block, {}, plain_),
                                          nanTolerance(block)))
          << "reference, input " << input << " at " << value;
    }
  }
}

TEST_P(SelvanFormsTest, MusicalBlocks) {
  const ScopedFpMode mode(GetParam());
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    Block block = musicalBlock(seed, 64 + static_cast<int>(rng() % 3000));
    block.calls = voice_inputs::splits(rng, block.length());
    ASSERT_TRUE(everyFormMatches(block, randomStart(seed))) << "seed " << seed;
  }
}

// From phase 0, a tiny negative increment makes t - floor(t) round to 1.0
// at every sample; the stored phase must stay 0.
TEST_P(SelvanFormsTest, TinyNegativeIncrementsStayAtPhaseZero) {
  const ScopedFpMode mode(GetParam());
  const int n = 1000;
  Block block;
  block.inputs.assign(SignalBlock::kInputs, std::vector<float>(n, 0.0f));
  block.inputs[5].assign(n, -1e-4f);  // modulator frequency
  block.inputs[6].assign(n, 1.0f);
  block.inputs[2].assign(n, -1e-4f);  // carrier offset
  block.inputs[3].assign(n, 1.0f);
  block.inputs[4].assign(n, 1.0f);
  block.calls = {n};
  ASSERT_TRUE(everyFormMatches(block));
  const Outcome o = runForm(block, {}, plain_);
  EXPECT_EQ(0u, o.state[0]);
  EXPECT_EQ(0u, o.state[2]);
}

// Increments that land exactly on 1.0 and on 0 (at 65536 Hz every
// frequency below is an exact fraction of a cycle, forwards and backwards),
// where the wrap's quick check and the floor must agree to the bit.
TEST_P(SelvanFormsTest, StepsLandingExactlyOnTheWrap) {
  const ScopedFpMode mode(GetParam());
  const float frequencies[] = {1024.0f,  -1024.0f, 4096.0f,   -4096.0f, 16384.0f,
                               32768.0f, 65536.0f, -65536.0f, 0.0f};
  for (float car : frequencies) {
    for (float mod : frequencies) {
      const int n = 200;
      Block block;
      block.rate = 65536;
      block.inputs.assign(SignalBlock::kInputs, std::vector<float>(n, 0.0f));
      block.inputs[0].assign(n, car);
      block.inputs[1].assign(n, 1.0f);
      block.inputs[3].assign(n, 1.0f);
      block.inputs[4].assign(n, 1.0f);
      block.inputs[5].assign(n, mod);
      block.inputs[6].assign(n, 1.0f);
      block.calls = {3, 64, 133};
      ASSERT_TRUE(everyFormMatches(block)) << "carrier " << car << ", modulator " << mod;
      ASSERT_TRUE(forms_test::sameOutcome(runReference(block, {}), runForm(block, {}, plain_),
                                          nanTolerance(block)))
          << "reference, carrier " << car << ", modulator " << mod;
    }
  }
}

// Where the amplitude's first factor is NaN the output is that NaN, quieted,
// whatever the second factor is (another NaN of either kind and sign
// included); where only the second is NaN, that one. Each pair in turn,
// sample after sample, through calls of every form's lengths.
TEST_P(SelvanFormsTest, AmplitudeNaNsReachTheOutputAsTheFirstFactorsNaN) {
  const ScopedFpMode mode(GetParam());
  const float inf = std::numeric_limits<float>::infinity();
  const float qnan = floatOfBits(0x7FC00000u), negQnan = floatOfBits(0xFFC00001u);
  const float snan = floatOfBits(0x7F800001u), negSnan = floatOfBits(0xFF800005u);
  const float pairs[][2] = {{qnan, negQnan}, {negQnan, qnan}, {snan, qnan},   {qnan, snan},
                            {negSnan, snan}, {snan, negSnan}, {qnan, 2.0f},   {negSnan, 0.0f},
                            {2.0f, negQnan}, {0.0f, snan},    {inf, negSnan}, {-inf, qnan}};
  const int kPairs = static_cast<int>(sizeof pairs / sizeof pairs[0]);
  const int n = 600;
  Block block = musicalBlock(11, n);
  for (int i = 0; i < n; ++i) {
    block.inputs[3][i] = pairs[i % kPairs][0];
    block.inputs[4][i] = pairs[i % kPairs][1];
  }
  block.calls = {1, 1, 3, 7, 64, 524};
  ASSERT_TRUE(everyFormMatches(block));
  const Outcome o = runForm(block, {}, plain_);
  for (int i = 0; i < n; ++i) {
    const float* pair = pairs[i % kPairs];
    const float nan = std::isnan(pair[0]) ? pair[0] : pair[1];
    EXPECT_EQ(forms_test::hexOf(bitsOf(nan) | 0x00400000u), forms_test::hexOf(bitsOf(o.out[i])))
        << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SelvanFormsTest, ::testing::ValuesIn(kFpModes), fpModeName);

}  // namespace
