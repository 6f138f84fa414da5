#include "korvid.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "contracts/table_oscillator.h"
#include "korvid_arithmetic.h"

namespace korvid {

float mydsp::sEnvelopeStore[kEnvelopeCount][kEnvelopeSize];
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

// Selector n in 0..7, compared exactly, picks ftbl(8 - n); every other value
// (fractions, 8 and above, negatives, NaN) picks ftbl0. -0 == 0, so it picks
// ftbl8.
const float* mydsp::envelopeFor(float selector) {
  return kEnvelopeTables[envelopeIndex(selector)];
}

void mydsp::computeDirect(int count, float** inputs, float* out0) {
  const float* in0 = inputs[0];  // reset
  const float* in1 = inputs[1];  // envelope duration, samples
  const float* in2 = inputs[2];  // amplitude
  const float* in3 = inputs[3];  // carrier frequency, times in4
  const float* in4 = inputs[4];
  const float* in5 = inputs[5];  // modulation index at envelope value 1
  const float* in6 = inputs[6];  // modulation index at envelope value 0
  const float* in7 = inputs[7];  // modulator ratio
  const float* in8 = inputs[8];  // amplitude envelope selector
  const float* in9 = inputs[9];  // index envelope selector
  // Input 10 is never read.
  // State in locals: the output may alias an input, so members would be
  // reloaded after every store.
  const float* sine = ftbl9;
  const float inv = fInvSampleRate;
  // The counting values [0] are written every sample before they are read.
  int rampSelect[2] = {0, iRampSelect[1]};
  float elapsedSelect[2] = {0.0f, fElapsedSelect[1]};
  int ramp = iRampCount[1];
  float elapsed = fElapsed[1];
  float modPhase = fModPhase[1];
  float carPhase = fCarPhase[1];

  for (int i = 0; i < count; ++i) {
    // Reset: 1 for every value that does not truncate to 0, so the pairs are
    // only ever indexed by 0 or 1 and no out-of-range float becomes an int.
    const float reset = in0[i];
    const int s = (reset > -1.0f && reset < 1.0f) ? 0 : 1;

    const int nextRamp = ramp + 1;
    rampSelect[0] = nextRamp < 101 ? nextRamp : 100;
    ramp = rampSelect[s];

    const float duration = in1[i];
    const float nextElapsed = elapsed + 1.0f;
    elapsedSelect[0] = lessOrSecond(duration, nextElapsed);
    elapsed = elapsedSelect[s];

    // Envelope position 0..100. A duration of 0, a negative one or NaN can
    // give a position beyond 100 or NaN; both are taken as 100.
    const float p = elapsed / duration;
    float x = 0.0f;
    if (!(0.0f > p)) {
      x = p * 100.0f;
      if (!(x <= 100.0f)) x = 100.0f;
    }
    // x lies in -0 .. 100, so truncation is the floor; copysign keeps
    // floor(-0) = -0.
    const int k = static_cast<int>(x);
    const float fl = std::copysign(static_cast<float>(k), x);
    const float w1 = x - fl;
    const float w0 = (fl + 1.0f) - x;

    const float amp = envelopeValue(envelopeFor(in8[i]), k, w0, w1) * in2[i];
    const float lo = in6[i];
    const float index = (envelopeValue(envelopeFor(in9[i]), k, w0, w1) * (in5[i] - lo)) + lo;
    const float freq = in3[i] * in4[i];
    const float ratio = in7[i];

    modPhase = movra::wrapPhase(((ratio * freq) * inv) + modPhase);
    const float m = movra::sineLookup(sine, modPhase);
    carPhase = movra::wrapPhase((((((m * ratio) * index) + 1.0f) * freq) * inv) + carPhase);
    const float c = movra::sineLookup(sine, carPhase);

    const float gain = static_cast<float>(ramp) * 0.01f;
    const float g = 0.0f > gain ? 0.0f : gain;
    out0[i] = g * (c * amp);
  }

  storeState(*this, rampSelect[0], elapsedSelect[0], modPhase, carPhase, elapsed, ramp);
}

void mydsp::compute(int count, float** inputs, float** outputs) {
  // The vector addresses are taken once, at the start of the call.
  float* out0 = outputs[0];
  if (count <= 0) return;
#if defined(MOVRA_X86)
  const bool sse41 = movra::cpuHasSse41();
  if (count < kPipelineFrom) {
    sse41 ? computeStepsSse41(count, inputs, out0) : computeStepsSse2(count, inputs, out0);
  } else if (movra::cpuHasAvx2()) {
    computePipelinedAvx2(count, inputs, out0);
  } else {
    sse41 ? computePipelinedSse41(count, inputs, out0) : computePipelinedSse2(count, inputs, out0);
  }
#else
  computeDirect(count, inputs, out0);
#endif
}

}  // namespace korvid
