// sine~: a table sine, the smallest voice, kept for the tests: it proves that
// a voice is one folder and one list entry, and that every host takes it.
// Its rule, per sample: output = in1 * sine(phase), and the phase, from 0,
// advances by in0 / sampling rate, wrapped into [0, 1).
#pragma once

#include "contracts/dsp.h"
#include "contracts/inlet_table.h"
#include "contracts/sine_table.h"
#include "contracts/ui.h"

namespace sine {

enum Inlet : int {
  kFreq = 0,  // Hz
  kAmp = 1,   // linear amplitude
  kInletCount = 2
};

inline constexpr movra::InletInfo kInlets[kInletCount] = {
    {kFreq, "freq", "frequency", "Hz"},
    {kAmp, "amp", "amplitude", "linear"},
};

class mydsp : public dsp {
  static float sSineStore[movra::kSineTableSize];

 public:
  static const float* const ftbl0;
  static void fillTables();

  int iSampleRate;
  float fInvSampleRate;
  float fPhase;

  int getNumInputs() override { return kInletCount; }
  int getNumOutputs() override { return 1; }
  void buildUserInterface(UI* ui) override;
  void init(int samplingRate) override;
  void compute(int count, float** inputs, float** outputs) override;
  virtual void instanceInit(int samplingRate);
};

}  // namespace sine
