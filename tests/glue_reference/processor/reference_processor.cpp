/*
 * Describes a fixed set of controls to a UI, resets the processor's state and renders blocks while
 * recording what it was handed. init goes through instanceInit, which gives each zone and record a
 * known starting value. compute then overwrites the records, so its effect can be told from the
 * reset state.
 */
#include "tests/glue_reference/processor/reference_processor.h"

#include <initializer_list>
#include <limits>

namespace gluereference {

void mydsp::buildUserInterface(UI* ui) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ui->openTabBox("tabs");
  ui->addToggleButton("toggle", &fToggle);
  ui->addCheckButton("check", &fCheck);
  ui->addNumEntry("entry", &fEntry, 5.0f, 0.0f, 10.0f, 1.0f);
  // The minimum, 10, is above the maximum, 0.
  ui->addVerticalSlider("reversed", &fReversed, 5.0f, 10.0f, 0.0f, 1.0f);
  ui->addHorizontalSlider("nanmin", &fNanMin, 0.25f, nan, 1.0f, 0.0f);
  ui->addHorizontalSlider("nanmax", &fNanMax, -0.0f, 0.0f, nan, 0.0f);
  ui->openFrameBox("frame");
  ui->addButton("dup", &fFirstDup);
  ui->addVerticalSlider("dup", &fSecondDup, 0.0f, -1.0f, 1.0f, 0.5f);
  // Five controls share the zone fShown: four displays, then a check button.
  ui->addNumDisplay("shown", &fShown, 3);
  ui->addTextDisplay("shown", &fShown, nullptr, 0.0f, 1.0f);
  ui->addHorizontalBargraph("shown", &fShown, 0.0f, 1.0f);
  ui->addVerticalBargraph("shown", &fShown, 0.0f, 1.0f);
  ui->addCheckButton("shown", &fShown);
  ui->closeBox();
  ui->addButton("", &fEmpty);
  ui->addButton("100%d%%", &fPercent);
  ui->addButton("\xc3\xa9t\xc3\xa9", &fHigh);
  ui->addVerticalSlider(kLongLabel, &fLong, 0.5f, 0.0f, 1.0f, 0.0f);
  ui->addToggleButton("Zeta", &fCapital);
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  instanceInit(samplingRate);
}

void mydsp::instanceInit(int samplingRate) {
  iSampleRate = samplingRate;
  // 42 differs from every initial value declared above, so a zone still holding it has not been
  // given its default.
  for (float* zone : {&fToggle, &fCheck, &fEntry, &fReversed, &fNanMin, &fNanMax, &fFirstDup,
                      &fSecondDup, &fShown, &fEmpty, &fPercent, &fHigh, &fLong, &fCapital})
    *zone = 42.0f;
  iComputeCalls = 0;
  iLastCount = -1;
  for (float*& p : pLastInputs) p = nullptr;
  for (float*& p : pLastOutputs) p = nullptr;
}

void mydsp::compute(int count, float** inputs, float** outputs) {
  ++iComputeCalls;
  iLastCount = count;
  // Recorded before the loops, so a call with count 0 still leaves its pointers behind.
  for (int k = 0; k < 3; ++k) pLastInputs[k] = inputs[k];
  for (int k = 0; k < 2; ++k) pLastOutputs[k] = outputs[k];
  for (int i = 0; i < count; ++i) outputs[0][i] = fEntry;
  for (int i = 0; i < count; ++i) outputs[1][i] = inputs[2][i];
}

}  // namespace gluereference
