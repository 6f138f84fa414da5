// What the form tests of both voices share: the list of every compiled form
// on every instruction set the processor has, blocks of inputs played in
// split calls (the output possibly sharing an input's memory), and the
// comparison of two runs bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "contracts/voice_forms.h"
#include "hwy/targets.h"
#include "tests/support/bits.h"
#include "tests/support/signal_block.h"

namespace forms_test {

template <class Processor>
using Compute = typename movra::VoiceForms<Processor>::Compute;

template <class Processor>
struct NamedForm {
  std::string name;  // "AVX2 chunked", ...
  Compute<Processor> compute;
};

// Every form of every instruction set both compiled in and supported here,
// each reached through the voice's own dispatch with the other sets masked.
template <class Processor>
std::vector<NamedForm<Processor>> everyForm(movra::VoiceForms<Processor> (*chosen)()) {
  std::vector<NamedForm<Processor>> forms;
  for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    const movra::VoiceForms<Processor> f = chosen();
    EXPECT_EQ(std::string(hwy::TargetName(target)), f.target) << "the dispatch missed a target";
    forms.push_back({std::string(f.target) + " plain", f.plain});
    forms.push_back({std::string(f.target) + " chunked", f.chunked});
    forms.push_back({std::string(f.target) + " compute", f.compute});
  }
  hwy::SetSupportedTargetsForTest(0);
  return forms;
}

// The plain form of the baseline instruction set (the last and least one):
// the yardstick of every other form.
template <class Processor>
Compute<Processor> baselinePlain(movra::VoiceForms<Processor> (*chosen)()) {
  hwy::SetSupportedTargetsForTest(hwy::SupportedAndGeneratedTargets().back());
  const Compute<Processor> plain = chosen().plain;
  hwy::SetSupportedTargetsForTest(0);
  return plain;
}

// Inputs of one block and how it is played.
struct Block {
  int rate = 44100;
  std::vector<std::vector<float>> inputs;  // 11 vectors of the same length
  std::vector<int> calls;                  // lengths of the calls, summing to the length
  int aliasInput = -1;                     // the output shares this input's memory; -1: none
  int length() const { return static_cast<int>(inputs[0].size()); }
};

// The output and the final state (as bits) of one run.
struct Outcome {
  std::vector<float> out;
  std::vector<uint32_t> state;
};

// Plays a block through compute(len, inputs, output) in its calls.
inline std::vector<float> play(const Block& block,
                               const std::function<void(int, float**, float*)>& compute) {
  const int n = block.length();
  SignalBlock b(n);
  for (int k = 0; k < SignalBlock::kInputs; ++k) b.in[k] = block.inputs[k];
  b.refresh();
  float* out = block.aliasInput < 0 ? b.out.data() : b.in[block.aliasInput].data();
  int at = 0;
  for (int len : block.calls) {
    compute(len, b.inputsAt(at), out + at);
    at += len;
  }
  return std::vector<float>(out, out + n);
}

// "0x7fc00000": AssertionResult streams each value on its own, so a
// std::hex would not carry over.
inline std::string hexOf(uint32_t bits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", bits);
  return text;
}

// First difference between two outcomes of the same block. Where
// `anyNaN(i)` holds, two NaN outputs count as equal: which of two NaN
// operands a product returns depends on the operand order the compiler
// picked, in the reference as much as in the voice.
inline ::testing::AssertionResult sameOutcome(const Outcome& want, const Outcome& got,
                                              const std::function<bool(int)>& anyNaN) {
  for (size_t i = 0; i < want.out.size(); ++i) {
    const float w = want.out[i], g = got.out[i];
    if (bitsOf(w) == bitsOf(g)) continue;
    if (w != w && g != g && anyNaN(static_cast<int>(i))) continue;
    return ::testing::AssertionFailure()
           << "sample " << i << " of " << want.out.size() << ": expected " << hexOf(bitsOf(w))
           << " (" << w << ") got " << hexOf(bitsOf(g)) << " (" << g << ")";
  }
  for (size_t s = 0; s < want.state.size(); ++s) {
    if (want.state[s] != got.state[s])
      return ::testing::AssertionFailure()
             << "state value " << s << ": expected " << hexOf(want.state[s]) << " got "
             << hexOf(got.state[s]);
  }
  return ::testing::AssertionSuccess();
}

// Lengths every form is run at in one call: every length from 1 to 130 (all
// lane counts, chunk tails and the switch between the plain and chunked
// forms) and a few large ones across chunk edges.
inline std::vector<int> lengthsToTry() {
  std::vector<int> lengths;
  for (int n = 1; n <= 130; ++n) lengths.push_back(n);
  for (int n : {255, 256, 257, 1000, 4096, 4099, 10007}) lengths.push_back(n);
  return lengths;
}

}  // namespace forms_test
