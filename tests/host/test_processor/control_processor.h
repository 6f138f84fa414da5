// A test processor with controls, shaped like the externals' processors (11
// inputs, 1 output). It records what the glue hands it so that tests can
// read it back through the instance record.
#pragma once

#include "host/host_api.h"
#include "tests/support/stand_in_processor.h"

namespace controltest {

class mydsp : public standin::Processor<mydsp, 11, 1> {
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

  // gain, mute, freq and a label with a percent sign, declared out of label
  // order and in nested groups.
  static constexpr Entry kDescription[] = {
      openVerticalBox("controltest"),
      verticalSlider("gain", &mydsp::fGain, 0.5f, 0.0f, 1.0f, 0.01f),
      button("mute", &mydsp::fMute),
      openHorizontalBox("inner"),
      horizontalSlider("freq", &mydsp::fFreq, 440.0f, 20.0f, 20000.0f, 1.0f),
      checkButton("wet%s", &mydsp::fWet),
      closeBox(),
      closeBox(),
  };

  void instanceInit(int samplingRate) override {
    iSampleRate = samplingRate;
    resetZones();
    iComputeCalls = 0;
    iLastCount = -1;
    pLastInputs = nullptr;
    pLastOutputs = nullptr;
  }

  void block(int count, float** inputs, float** outputs) {
    ++iComputeCalls;
    iLastCount = count;
    pLastInputs = inputs;
    pLastOutputs = outputs;
    eachSample(count, inputs, outputs);
  }
  // The gain zone on every output sample: moves only, no arithmetic, so the
  // floating-point status flags stay as they were.
  float sample(float**, int, int) { return fGain; }

  // Posts a line, so tests see each release of a processor.
  ~mydsp() { post("controltest processor released"); }
};

}  // namespace controltest
