/*
 * Describes four controls in nested boxes and fills output 0 with the gain zone. instanceInit must
 * run before compute: it sets the zones to the sliders' declared defaults and clears the call
 * record, which compute then updates with each count and buffer pointer. The destructor posts a
 * line that shows the release.
 */
#include "tests/host/test_processor/control_processor.h"

#include "host/host_api.h"

namespace controltest {

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("controltest");
  ui->addVerticalSlider("gain", &fGain, 0.5f, 0.0f, 1.0f, 0.01f);
  ui->addButton("mute", &fMute);
  ui->openHorizontalBox("inner");
  ui->addHorizontalSlider("freq", &fFreq, 440.0f, 20.0f, 20000.0f, 1.0f);
  ui->addCheckButton("wet%s", &fWet);
  ui->closeBox();
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  instanceInit(samplingRate);
}

void mydsp::instanceInit(int samplingRate) {
  iSampleRate = samplingRate;
  fGain = 0.5f;
  fFreq = 440.0f;
  fMute = 0.0f;
  fWet = 0.0f;
  iComputeCalls = 0;
  iLastCount = -1;
  pLastInputs = nullptr;
  pLastOutputs = nullptr;
}

void mydsp::compute(int count, float** inputs, float** outputs) {
  ++iComputeCalls;
  iLastCount = count;
  pLastInputs = inputs;
  pLastOutputs = outputs;
  float* out = outputs[0];
  const float gain = fGain;
  for (int i = 0; i < count; ++i) out[i] = gain;
}

mydsp::~mydsp() {
  post("controltest processor released");
}

}  // namespace controltest
