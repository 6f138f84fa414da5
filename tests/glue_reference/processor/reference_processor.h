// A test processor with 3 inputs, 2 outputs and one control of every kind the
// registry files, plus the cases a label can bring: a repeated label, a
// display declared before a button of the same name, an empty label, a
// percent sign, a byte above 0x7f and a label too long for one console line.
#pragma once

#include <limits>

#include "tests/support/stand_in_processor.h"

namespace gluereference {

// The long label: its slider's description does not fit 63 characters.
inline constexpr const char* kLongLabel =
    "a-slider-label-long-enough-that-its-line-cannot-fit-in-one-buffer";

class mydsp : public standin::Processor<mydsp, 3, 2> {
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

  static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  static constexpr Entry kDescription[] = {
      openTabBox("tabs"),
      toggleButton("toggle", &mydsp::fToggle),
      checkButton("check", &mydsp::fCheck),
      numEntry("entry", &mydsp::fEntry, 5.0f, 0.0f, 10.0f, 1.0f),
      verticalSlider("reversed", &mydsp::fReversed, 5.0f, 10.0f, 0.0f, 1.0f),
      horizontalSlider("nanmin", &mydsp::fNanMin, 0.25f, kNaN, 1.0f, 0.0f),
      horizontalSlider("nanmax", &mydsp::fNanMax, -0.0f, 0.0f, kNaN, 0.0f),
      openFrameBox("frame"),
      button("dup", &mydsp::fFirstDup),
      verticalSlider("dup", &mydsp::fSecondDup, 0.0f, -1.0f, 1.0f, 0.5f),
      numDisplay("shown", &mydsp::fShown, 3),
      textDisplay("shown", &mydsp::fShown, 0.0f, 1.0f),
      horizontalBargraph("shown", &mydsp::fShown, 0.0f, 1.0f),
      verticalBargraph("shown", &mydsp::fShown, 0.0f, 1.0f),
      checkButton("shown", &mydsp::fShown),
      closeBox(),
      button("", &mydsp::fEmpty),
      button("100%d%%", &mydsp::fPercent),
      button("\xc3\xa9t\xc3\xa9", &mydsp::fHigh),
      verticalSlider(kLongLabel, &mydsp::fLong, 0.5f, 0.0f, 1.0f, 0.0f),
      toggleButton("Zeta", &mydsp::fCapital),
      closeBox(),
  };

  void instanceInit(int samplingRate) override {
    iSampleRate = samplingRate;
    setZones(42.0f);
    iComputeCalls = 0;
    iLastCount = -1;
    for (float*& p : pLastInputs) p = nullptr;
    for (float*& p : pLastOutputs) p = nullptr;
  }

  void block(int count, float** inputs, float** outputs) {
    ++iComputeCalls;
    iLastCount = count;
    for (int k = 0; k < 3; ++k) pLastInputs[k] = inputs[k];
    for (int k = 0; k < 2; ++k) pLastOutputs[k] = outputs[k];
    eachSample(count, inputs, outputs);
  }
  // Output 0 holds the entry zone; output 1 copies input 2.
  float sample(float** inputs, int output, int i) { return output == 0 ? fEntry : inputs[2][i]; }
};

}  // namespace gluereference
