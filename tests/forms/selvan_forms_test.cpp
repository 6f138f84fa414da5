// The optimised selvan compute against the step-by-step reference: same
// output bits and same final state for every input, every split of a block
// into calls, an output that shares an input's memory, and both
// floating-point modes.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fp_mode.h"
#include "reference_selvan.h"
#include "selvan.h"
#include "support/bits.h"
#include "support/signal_block.h"
#include "voice_inputs.h"

namespace {

struct Block {
  int rate;
  float modPhase, carPhase;
  std::vector<std::vector<float>> inputs;
  std::vector<int> calls;
  int aliasInput;  // -1: separate output vector
};

// Runs both voices over the same block and reports the first difference.
::testing::AssertionResult sameAsReference(const Block& run) {
  const int n = static_cast<int>(run.inputs[0].size());
  selvan::mydsp voice;
  voice.init(run.rate);
  voice.fModPhase[0] = voice.fModPhase[1] = run.modPhase;
  voice.fCarPhase[0] = voice.fCarPhase[1] = run.carPhase;
  reference::Selvan ref{selvan::mydsp::ftbl0,
                        voice.fInvSampleRate,
                        {run.modPhase, run.modPhase},
                        {run.carPhase, run.carPhase}};

  SignalBlock a(n), b(n);
  for (int k = 0; k < SignalBlock::kInputs; ++k) a.in[k] = b.in[k] = run.inputs[k];
  a.refresh();
  b.refresh();
  float* outA = run.aliasInput < 0 ? a.out.data() : a.in[run.aliasInput].data();
  float* outB = run.aliasInput < 0 ? b.out.data() : b.in[run.aliasInput].data();
  int at = 0;
  for (int len : run.calls) {
    float* oa = outA + at;
    float* ob = outB + at;
    voice.compute(len, a.inputsAt(at), &oa);
    ref.compute(len, b.inputsAt(at), &ob);
    at += len;
  }
  for (int i = 0; i < n; ++i) {
    // NaN times NaN gives one of the two NaNs, and which one depends on the
    // operand order the compiler picks for the product, in the reference as
    // much as in the voice: there only NaN-ness is compared.
    const bool bothNaN = std::isnan(run.inputs[3][i]) && std::isnan(run.inputs[4][i]);
    if (bothNaN && std::isnan(outA[i]) && std::isnan(outB[i])) continue;
    if (bitsOf(outA[i]) != bitsOf(outB[i]))
      return ::testing::AssertionFailure()
             << "sample " << i << " of " << n << ": expected " << outB[i] << " got " << outA[i];
  }
  const float got[4] = {voice.fModPhase[0], voice.fModPhase[1], voice.fCarPhase[0],
                        voice.fCarPhase[1]};
  const float want[4] = {ref.fModPhase[0], ref.fModPhase[1], ref.fCarPhase[0], ref.fCarPhase[1]};
  for (int s = 0; s < 4; ++s) {
    if (bitsOf(got[s]) != bitsOf(want[s]))
      return ::testing::AssertionFailure()
             << "state " << s << ": expected " << want[s] << " got " << got[s];
  }
  return ::testing::AssertionSuccess();
}

class SelvanEquivalenceTest : public ::testing::TestWithParam<FpMode> {};

TEST_P(SelvanEquivalenceTest, RandomBlocksMatchTheReference) {
  const ScopedFpMode mode(GetParam());
  const int rates[] = {44100, 48000, 96000, 22050, 192000, 7, 1, 0};
  for (uint32_t seed = 1; seed <= 600; ++seed) {
    std::mt19937 rng(seed);
    Block run;
    run.rate = rates[rng() % 8];
    run.modPhase = voice_inputs::phase(rng);
    run.carPhase = voice_inputs::phase(rng);
    const int n = voice_inputs::length(rng);
    for (int k = 0; k < SignalBlock::kInputs; ++k)
      run.inputs.push_back(voice_inputs::vector(rng, n));
    run.calls = voice_inputs::splits(rng, n);
    run.aliasInput = rng() % 4 == 0 ? static_cast<int>(rng() % 11) : -1;
    ASSERT_TRUE(sameAsReference(run)) << "seed " << seed;
  }
}

// Each input held at each special value while the others play a moving
// voice: reaches the mended phases (1.0 and NaN) and the huge increments
// in both oscillators.
TEST_P(SelvanEquivalenceTest, EachInputAtEachSpecialValue) {
  const ScopedFpMode mode(GetParam());
  std::mt19937 rng(99);
  for (int input = 0; input < SignalBlock::kInputs; ++input) {
    for (float value : voice_inputs::specials()) {
      Block run;
      run.rate = 44100;
      run.modPhase = 0.0f;
      run.carPhase = 0.0f;
      const int n = 300;
      for (int k = 0; k < SignalBlock::kInputs; ++k) {
        std::vector<float> v(n);
        for (int i = 0; i < n; ++i) v[i] = 100.0f + 37.0f * static_cast<float>(k) + 0.5f * i;
        run.inputs.push_back(v);
      }
      run.inputs[input].assign(n, value);
      run.calls = {1, 150, 149};
      run.aliasInput = -1;
      ASSERT_TRUE(sameAsReference(run)) << "input " << input << " at " << value;
    }
  }
}

// Voices as patches play them: held or slowly moving parameters at musical
// frequencies, with the depth now below and now above the carrier
// frequency, so that chunks alternate between the guessed phases and the
// paired steps within one call.
TEST_P(SelvanEquivalenceTest, MusicalBlocksMatchTheReference) {
  const ScopedFpMode mode(GetParam());
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int n = 64 + static_cast<int>(rng() % 3000);
    const float carrier = 20.0f + 900.0f * unit(rng) * unit(rng);
    const float modulator = 10.0f + 700.0f * unit(rng) * unit(rng);
    const float depth = carrier * (0.2f + 1.2f * unit(rng));
    const float wobble = seed % 3 == 0 ? 0.0f : 0.3f * unit(rng);
    const float speed = 0.0005f + 0.01f * unit(rng);
    const float sign = seed % 7 == 0 ? -1.0f : 1.0f;
    Block run;
    run.rate = seed % 5 == 0 ? 48000 : 44100;
    run.modPhase = reference::wrap(unit(rng));
    run.carPhase = reference::wrap(unit(rng));
    run.inputs.assign(SignalBlock::kInputs, std::vector<float>(n, 0.0f));
    for (int i = 0; i < n; ++i) {
      const float swing = std::sin(speed * static_cast<float>(i));
      run.inputs[0][i] = sign * carrier * (1.0f + wobble * swing);
      run.inputs[1][i] = 1.0f;
      run.inputs[3][i] = 0.2f;
      run.inputs[4][i] = 1.0f;
      run.inputs[5][i] = modulator;
      run.inputs[6][i] = 1.0f;
      run.inputs[9][i] = depth * (1.0f - wobble * swing);
      run.inputs[10][i] = 1.0f;
    }
    run.calls = voice_inputs::splits(rng, n);
    run.aliasInput = seed % 4 == 0 ? static_cast<int>(rng() % 11) : -1;
    ASSERT_TRUE(sameAsReference(run)) << "seed " << seed;
  }
}

// From phase 0, a tiny negative increment makes t - floor(t) round to 1.0
// at every sample; the stored phase must stay 0.
TEST_P(SelvanEquivalenceTest, TinyNegativeIncrementsStayAtPhaseZero) {
  const ScopedFpMode mode(GetParam());
  const int n = 1000;
  Block run;
  run.rate = 44100;
  run.modPhase = 0.0f;
  run.carPhase = 0.0f;
  run.inputs.assign(SignalBlock::kInputs, std::vector<float>(n, 0.0f));
  run.inputs[5].assign(n, -1e-4f);  // modulator frequency
  run.inputs[6].assign(n, 1.0f);
  run.inputs[2].assign(n, -1e-4f);  // carrier offset
  run.inputs[3].assign(n, 1.0f);
  run.inputs[4].assign(n, 1.0f);
  run.calls = {n};
  run.aliasInput = -1;
  ASSERT_TRUE(sameAsReference(run));
}

INSTANTIATE_TEST_SUITE_P(Modes, SelvanEquivalenceTest, ::testing::ValuesIn(kFpModes), fpModeName);

}  // namespace
