// A processor of selvan's shape, 11 signal inputs and 1 output, that does
// next to nothing: its output is its first input. Rendered in Pure Data in
// place of selvan~, it leaves the cost of the host and of the bridge alone.
#pragma once

#include "contracts/dsp.h"
#include "contracts/ui.h"

namespace trivial {

class mydsp : public dsp {
 public:
  int getNumInputs() override { return 11; }
  int getNumOutputs() override { return 1; }
  void buildUserInterface(UI*) override {}
  void init(int) override {}
  void compute(int count, float** inputs, float** outputs) override;
};

}  // namespace trivial
