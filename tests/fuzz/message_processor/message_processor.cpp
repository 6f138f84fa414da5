/*
 * Declares each row of kControls to a UI on the fZone slot of the same index, so a value set
 * through a control lands in that slot. init or instanceInit has to run before compute, which
 * reads slot 0 and fills the output with it.
 */
#include "tests/fuzz/message_processor/message_processor.h"

namespace fuzzmsg {

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("fuzzmsg");
  // Takes its label from row 3 and its zone from row 0.
  ui->addHorizontalBargraph("gain", &fZone[0], 0.0f, 1.0f);  // files nothing
  for (int i = 0; i < kControlCount; ++i) {
    const Control& c = kControls[i];
    float* zone = &fZone[i];
    switch (c.kind) {
      case Kind::kButton:
        ui->addButton(c.label, zone);
        break;
      case Kind::kToggle:
        ui->addToggleButton(c.label, zone);
        break;
      case Kind::kCheck:
        ui->addCheckButton(c.label, zone);
        break;
      case Kind::kVerticalSlider:
        ui->addVerticalSlider(c.label, zone, c.init, c.min, c.max, c.step);
        break;
      case Kind::kHorizontalSlider:
        ui->addHorizontalSlider(c.label, zone, c.init, c.min, c.max, c.step);
        break;
      case Kind::kNumEntry:
        ui->addNumEntry(c.label, zone, c.init, c.min, c.max, c.step);
        break;
    }
  }
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  instanceInit(samplingRate);
}

void mydsp::instanceInit(int samplingRate) {
  iSampleRate = samplingRate;
  // Stored without clamping: "rev" starts at 5 although its bounds run from 10 down to 0.
  for (int i = 0; i < kControlCount; ++i) fZone[i] = kControls[i].init;
}

// The first zone on every output sample.
void mydsp::compute(int count, float**, float** outputs) {
  for (int i = 0; i < count; ++i) outputs[0][i] = fZone[0];
}

}  // namespace fuzzmsg
