#include "voices/selvan/selvan.h"

#include <mutex>

#include "voices/selvan/selvan_forms.h"

namespace selvan {

float mydsp::sSineStore[movra::kSineTableSize];
const float* const mydsp::ftbl0 = sSineStore;

// The table's values never change, so it is filled once per load; a later
// fill would only store the same values while other instances read them.
void mydsp::fillTables() {
  static std::once_flag filled;
  std::call_once(filled, [] { movra::fillSineTable(sSineStore); });
}

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("selvan");
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  fillTables();
  instanceInit(samplingRate);
}

void mydsp::instanceInit(int samplingRate) {
  iSampleRate = samplingRate;
  fInvSampleRate = 1.0f / static_cast<float>(iSampleRate);
  fModPhase[0] = 0.0f;
  fModPhase[1] = 0.0f;
  fCarPhase[0] = 0.0f;
  fCarPhase[1] = 0.0f;
}

void mydsp::compute(int count, float** inputs, float** outputs) {
  // The vector addresses are taken once, at the start of the call.
  float* out0 = outputs[0];
  if (count <= 0) return;
  movra::ChosenCompute<mydsp, &formsOfChosenTarget>::call(*this, count, inputs, out0);
}

}  // namespace selvan
