// A test processor with controls, shaped like the externals' processors (11
// inputs, 1 output). It records what the glue hands it so that tests can
// read it back through the instance record.
#pragma once

#include "contracts/dsp.h"
#include "contracts/ui.h"

namespace controltest {

class mydsp : public dsp {
 public:
  // Zones.
  float fGain;
  float fFreq;
  float fMute;
  float fWet;

  // What the glue gave.
  int iSampleRate;
  int iComputeCalls;
  int iLastCount;
  float** pLastInputs;
  float** pLastOutputs;

  int getNumInputs() override { return 11; }
  int getNumOutputs() override { return 1; }
  // gain, mute, freq and a label with a percent sign, declared out of label
  // order and in nested groups.
  void buildUserInterface(UI* ui) override;
  void init(int samplingRate) override;
  // Writes the gain zone to every output sample: moves only, no arithmetic,
  // so the floating-point status flags stay as they were.
  void compute(int count, float** inputs, float** outputs) override;
  virtual void instanceInit(int samplingRate);

  // Posts a line, so tests see each release of a processor.
  ~mydsp();
};

}  // namespace controltest
