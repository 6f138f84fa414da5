// A test processor with 3 inputs, 2 outputs and one control of every kind the
// registry files, plus the cases a label can bring: a repeated label, a
// display declared before a button of the same name, an empty label, a
// percent sign, a byte above 0x7f and a label too long for one console line.
#pragma once

#include "contracts/dsp.h"
#include "contracts/ui.h"

namespace gluereference {

// The long label: its slider's description does not fit 63 characters.
inline constexpr const char* kLongLabel =
    "a-slider-label-long-enough-that-its-line-cannot-fit-in-one-buffer";

class mydsp : public dsp {
 public:
  // Zones, each set to a marker by instanceInit.
  float fToggle, fCheck, fEntry, fReversed, fNanMin, fNanMax, fFirstDup, fSecondDup, fShown;
  float fEmpty, fPercent, fHigh, fLong, fCapital;

  // What the glue gave.
  int iSampleRate;
  int iComputeCalls;
  int iLastCount;
  float* pLastInputs[3];
  float* pLastOutputs[2];

  int getNumInputs() override { return 3; }
  int getNumOutputs() override { return 2; }
  void buildUserInterface(UI* ui) override;
  void init(int samplingRate) override;
  // Output 0 holds the entry zone; output 1 copies input 2.
  void compute(int count, float** inputs, float** outputs) override;
  virtual void instanceInit(int samplingRate);
};

}  // namespace gluereference
