// selvan~: a two-operator FM voice. A sine modulator scaled by a depth is
// added to the carrier's frequency; the carrier times an amplitude is the
// output. Every parameter is a signal input.
#pragma once

#include "contracts/dsp.h"
#include "contracts/sine_table.h"
#include "contracts/ui.h"

namespace selvan {

class mydsp : public dsp {
 public:
  // Sine table shared by every instance of the external.
  static float ftbl0[movra::kSineTableSize];

  int iSampleRate;
  float fInvSampleRate;
  float fModPhase[2];  // [0] this sample's phase, [1] the previous sample's
  float fCarPhase[2];

  int getNumInputs() override { return 11; }
  int getNumOutputs() override { return 1; }
  void buildUserInterface(UI* ui) override;
  void init(int samplingRate) override;
  void compute(int count, float** inputs, float** outputs) override;
  virtual void instanceInit(int samplingRate);
};

}  // namespace selvan
