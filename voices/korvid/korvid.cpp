#include "voices/korvid/korvid.h"

#include <mutex>

#include "voices/korvid/korvid_arithmetic.h"
#include "voices/korvid/korvid_forms.h"

namespace korvid {

float mydsp::sEnvelopeStore[kEnvelopeCount][kEnvelopeStride];
float mydsp::sSineStore[movra::kSineTableSize];
const float* const mydsp::ftbl0 = sEnvelopeStore[0];
const float* const mydsp::ftbl1 = sEnvelopeStore[1];
const float* const mydsp::ftbl2 = sEnvelopeStore[2];
const float* const mydsp::ftbl3 = sEnvelopeStore[3];
const float* const mydsp::ftbl4 = sEnvelopeStore[4];
const float* const mydsp::ftbl5 = sEnvelopeStore[5];
const float* const mydsp::ftbl6 = sEnvelopeStore[6];
const float* const mydsp::ftbl7 = sEnvelopeStore[7];
const float* const mydsp::ftbl8 = sEnvelopeStore[8];
const float* const mydsp::ftbl9 = sSineStore;

const float* const arithmetic::kEnvelopeTables[kEnvelopeCount] = {
    mydsp::ftbl0, mydsp::ftbl1, mydsp::ftbl2, mydsp::ftbl3, mydsp::ftbl4,
    mydsp::ftbl5, mydsp::ftbl6, mydsp::ftbl7, mydsp::ftbl8};

using namespace arithmetic;

// The tables' values never change, so they are filled once per load; a
// later fill would only store the same values while other instances read
// them. The sampling rate plays no part in any table.
void mydsp::fillTables() {
  static std::once_flag filled;
  std::call_once(filled, [] {
    for (int n = 0; n < kEnvelopeCount; ++n) fillEnvelopeTable(n, sEnvelopeStore[n]);
    movra::fillSineTable(sSineStore);
  });
}

void mydsp::buildUserInterface(UI* ui) {
  ui->openVerticalBox("korvid");
  ui->closeBox();
}

void mydsp::init(int samplingRate) {
  fillTables();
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
  movra::ChosenCompute<mydsp, &formsOfChosenTarget>::call(*this, count, inputs, out0);
}

}  // namespace korvid
