#include "korvid.h"

#include <mutex>

#include "korvid_arithmetic.h"
#include "korvid_forms.h"

namespace korvid {

float mydsp::ftbl0[kEnvelopeSize];
float mydsp::ftbl1[kEnvelopeSize];
float mydsp::ftbl2[kEnvelopeSize];
float mydsp::ftbl3[kEnvelopeSize];
float mydsp::ftbl4[kEnvelopeSize];
float mydsp::ftbl5[kEnvelopeSize];
float mydsp::ftbl6[kEnvelopeSize];
float mydsp::ftbl7[kEnvelopeSize];
float mydsp::ftbl8[kEnvelopeSize];
float mydsp::ftbl9[movra::kSineTableSize];

using namespace arithmetic;

void mydsp::classInit(int /*samplingRate*/) {
  for (int n = 0; n < kEnvelopeCount; ++n) fillEnvelopeTable(n, kEnvelopeTables[n]);
  movra::fillSineTable(ftbl9);
}

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("korvid");
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  // The tables' values never change, so they are filled once per load; a
  // later init would only store the same values while other instances read
  // them.
  static std::once_flag filled;
  std::call_once(filled, classInit, samplingRate);
  instanceInit(samplingRate);
}

void mydsp::instanceInit(int samplingRate) {
  iSampleRate = samplingRate;
  iRampSelect[1] = 0;
  iRampCount[0] = 0;
  iRampCount[1] = 0;
  fElapsedSelect[1] = 0.0f;
  fElapsed[0] = 0.0f;
  fElapsed[1] = 0.0f;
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
  // The instruction set is chosen once, at the first call.
  static const Forms forms = formsOfChosenTarget();
  forms.compute(*this, count, inputs, out0);
}

}  // namespace korvid
