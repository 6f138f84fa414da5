// A test processor that is not alias-safe: each output sample is its input
// sample minus the block's first input sample, which it reads after it has
// written output sample 0. Given its input vector as its output vector it
// computes something else, so the output shows whether the host copied.
#pragma once

#include "contracts/dsp.h"
#include "contracts/ui.h"

namespace aliastest {

class mydsp : public dsp {
 public:
  int getNumInputs() override { return 1; }
  int getNumOutputs() override { return 1; }
  void buildUserInterface(UI*) override {}
  void init(int) override {}
  void compute(int count, float** inputs, float** outputs) override;
};

// The same rule on five outputs, each the input minus the block's first input
// sample. Five outputs make the private output vectors 5 × 4 × length bytes, a
// size none of Pure Data's own blocks has, so a test can refuse exactly that
// allocation.
class widedsp : public dsp {
 public:
  static constexpr int kOutputs = 5;
  int getNumInputs() override { return 1; }
  int getNumOutputs() override { return kOutputs; }
  void buildUserInterface(UI*) override {}
  void init(int) override {}
  void compute(int count, float** inputs, float** outputs) override;
};

}  // namespace aliastest
