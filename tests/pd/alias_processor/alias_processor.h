// A test processor that is not alias-safe: each output sample is its input
// sample minus the block's first input sample, which it reads after it has
// written output sample 0. Given its input vector as its output vector it
// computes something else, so the output shows whether the host copied.
#pragma once

#include "tests/support/stand_in_processor.h"

namespace aliastest {

template <int Outputs>
class MinusFirstSample : public standin::Processor<MinusFirstSample<Outputs>, 1, Outputs> {
 public:
  float sample(float** inputs, int, int i) { return inputs[0][i] - inputs[0][0]; }
};

using mydsp = MinusFirstSample<1>;

// The same rule on five outputs, each the input minus the block's first input
// sample. Five outputs make the private output vectors 5 × 4 × length bytes, a
// size none of Pure Data's own blocks has, so a test can refuse exactly that
// allocation.
using widedsp = MinusFirstSample<5>;

}  // namespace aliastest
