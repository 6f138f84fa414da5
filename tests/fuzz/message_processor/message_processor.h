// A processor that declares the controls of controls.h, one zone each, so
// that the parameter-message path of the glue can be fuzzed end to end.
#pragma once

#include "contracts/dsp.h"
#include "contracts/ui.h"
#include "tests/fuzz/message_processor/controls.h"

namespace fuzzmsg {

class mydsp : public dsp {
 public:
  float fZone[kControlCount];
  int iSampleRate;

  int getNumInputs() override { return 11; }
  int getNumOutputs() override { return 1; }
  void buildUserInterface(UI* ui) override;
  void init(int samplingRate) override;
  void compute(int count, float** inputs, float** outputs) override;
  virtual void instanceInit(int samplingRate);
};

}  // namespace fuzzmsg
