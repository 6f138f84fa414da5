// A processor that declares the controls of controls.h, one zone each, so
// that the parameter-message path of the glue can be fuzzed end to end.
#pragma once

#include "tests/fuzz/message_processor/controls.h"
#include "tests/support/stand_in_processor.h"

namespace fuzzmsg {

class mydsp : public standin::Processor<mydsp, 11, 1> {
 public:
  float fZone[kControlCount];
  int iSampleRate;

  // A bargraph that files nothing, then the controls of controls.h, each on
  // the zone of its index.
  void buildUserInterface(UI* ui) override {
    ui->openVerticalBox("fuzzmsg");
    ui->addHorizontalBargraph("gain", &fZone[0], 0.0f, 1.0f);
    for (int i = 0; i < kControlCount; ++i) standin::declare(ui, kControls[i], &fZone[i]);
    ui->closeBox();
  }

  void instanceInit(int samplingRate) override {
    iSampleRate = samplingRate;
    for (int i = 0; i < kControlCount; ++i) fZone[i] = kControls[i].init;
  }

  // The first zone on every output sample.
  float sample(float**, int, int) { return fZone[0]; }
};

}  // namespace fuzzmsg
