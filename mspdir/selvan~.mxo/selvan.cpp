#include "selvan.h"

#include <mutex>

#include "contracts/table_oscillator.h"

namespace selvan {

float mydsp::ftbl0[movra::kSineTableSize];

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("selvan");
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  // The table's values never change, so it is filled once per load; a later
  // init would only store the same values while other instances read them.
  static std::once_flag filled;
  std::call_once(filled, [] { movra::fillSineTable(ftbl0); });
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
  const float* in0 = inputs[0];
  const float* in1 = inputs[1];
  const float* in2 = inputs[2];
  const float* in3 = inputs[3];
  const float* in4 = inputs[4];
  const float* in5 = inputs[5];
  const float* in6 = inputs[6];
  const float* in7 = inputs[7];
  const float* in8 = inputs[8];
  const float* in9 = inputs[9];
  const float* in10 = inputs[10];
  float* out0 = outputs[0];
  if (count <= 0) return;

  // State in locals: the output may alias an input, so members would be
  // reloaded after every store.
  const float* table = ftbl0;
  const float inv = fInvSampleRate;
  float modPhase = fModPhase[1];
  float carPhase = fCarPhase[1];
  for (int i = 0; i < count; ++i) {
    const float fm = (in5[i] * in6[i]) + (in7[i] + in8[i]);
    modPhase = movra::wrapPhase((fm * inv) + modPhase);
    const float m = movra::sineLookup(table, modPhase);
    const float fc = ((in9[i] * in10[i]) * m) + ((in0[i] * in1[i]) + in2[i]);
    carPhase = movra::wrapPhase((fc * inv) + carPhase);
    const float c = movra::sineLookup(table, carPhase);
    out0[i] = (in3[i] * in4[i]) * c;
  }
  fModPhase[0] = modPhase;
  fModPhase[1] = modPhase;
  fCarPhase[0] = carPhase;
  fCarPhase[1] = carPhase;
}

}  // namespace selvan
