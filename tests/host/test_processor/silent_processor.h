// A test processor without inputs, outputs or controls.
#pragma once

#include "contracts/dsp.h"
#include "contracts/ui.h"

namespace silenttest {

class mydsp : public dsp {
 public:
  int iSampleRate;
  int iComputeCalls;
  int iLastCount;

  int getNumInputs() override { return 0; }
  int getNumOutputs() override { return 0; }
  void buildUserInterface(UI* ui) override;
  void init(int samplingRate) override;
  void compute(int count, float** inputs, float** outputs) override;
  virtual void instanceInit(int samplingRate);
};

}  // namespace silenttest
