// A processor of selvan's shape, 11 signal inputs and 1 output, that does
// next to nothing: its output is its first input. Rendered in Pure Data in
// place of selvan~, it leaves the cost of the host and of the bridge alone.
#pragma once

#include "tests/support/stand_in_processor.h"

namespace trivial {

class mydsp : public standin::Processor<mydsp, 11, 1> {
 public:
  float sample(float** inputs, int, int i) { return inputs[0][i]; }
};

}  // namespace trivial
