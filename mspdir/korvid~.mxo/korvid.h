// korvid~: an FM voice that plays notes. A sine modulator varies a sine
// carrier's frequency; the amplitude and the modulation index each follow one
// of nine envelope shapes, picked per sample by a selector input. A reset
// input restarts the note, a duration input sets the envelopes' length, and a
// gain rising over the first 100 samples fades each note in. Every parameter
// is a signal input.
#pragma once

#include "contracts/dsp.h"
#include "contracts/sine_table.h"
#include "contracts/ui.h"
#include "envelope_tables.h"

namespace korvid {

class mydsp : public dsp {
 public:
  // Tables shared by every instance of the external: envelope shapes 0..8 and
  // the sine table.
  static float ftbl0[kEnvelopeSize];
  static float ftbl1[kEnvelopeSize];
  static float ftbl2[kEnvelopeSize];
  static float ftbl3[kEnvelopeSize];
  static float ftbl4[kEnvelopeSize];
  static float ftbl5[kEnvelopeSize];
  static float ftbl6[kEnvelopeSize];
  static float ftbl7[kEnvelopeSize];
  static float ftbl8[kEnvelopeSize];
  static float ftbl9[movra::kSineTableSize];

  // Two-element state: [0] this sample's value, [1] the previous sample's.
  // The *Select pairs hold [0] the counting value and [1] the reset value 0.
  int iSampleRate;
  int iRampSelect[2];
  int iRampCount[2];  // 0..100, drives the fade-in gain
  float fElapsedSelect[2];
  float fElapsed[2];  // samples since the note started, capped at the duration
  float fInvSampleRate;
  float fModPhase[2];
  float fCarPhase[2];

  // Fills ftbl0..ftbl8, then ftbl9. The rate plays no part in any table.
  static void classInit(int samplingRate);

  int getNumInputs() override { return 11; }
  int getNumOutputs() override { return 1; }
  void buildUserInterface(UI* ui) override;
  void init(int samplingRate) override;
  void compute(int count, float** inputs, float** outputs) override;
  virtual void instanceInit(int samplingRate);

 private:
  static const float* envelopeFor(float selector);

  // Forms of compute, with the same results: per sample where SSE is not
  // available (korvid.cpp); on SSE lanes (korvid_sse.cpp) per sample for
  // calls shorter than kPipelineFrom, else in chunks.
  static constexpr int kPipelineFrom = 8;
  void computeDirect(int count, float** inputs, float* out0);
  void computeStepsSse2(int count, float** inputs, float* out0);
  void computeStepsSse41(int count, float** inputs, float* out0);
  template <class Wrap, int kLanes>
  void computePipelined(int count, float** inputs, float* out0);
  void computePipelinedSse2(int count, float** inputs, float* out0);
  void computePipelinedSse41(int count, float** inputs, float* out0);
  void computePipelinedAvx2(int count, float** inputs, float* out0);
};

}  // namespace korvid
