// korvid~: an FM voice that plays notes. A sine modulator varies a sine
// carrier's frequency; the amplitude and the modulation index each follow one
// of nine envelope shapes, picked per sample by a selector input. A reset
// input restarts the note, a duration input sets the envelopes' length, and a
// gain rising over the first 100 samples fades each note in. Every parameter
// is a signal input.
#pragma once

#include "contracts/dsp.h"
#include "contracts/inlet_table.h"
#include "contracts/sine_table.h"
#include "contracts/ui.h"
#include "voices/korvid/envelope_tables.h"

namespace korvid {

// The eleven signal inlets. The voice's rule, per sample:
//   reset s = in0 truncated (1 holds the note at its start, 0 lets it run)
//   envelope position = elapsed samples / in1, over 0..100
//   amplitude A = envelope(in8) * in2
//   index     I = (envelope(in9) * (in5 - in6)) + in6
//   carrier frequency f = in3 * in4, modulator frequency = in7 * f
//   output = fade-in gain * (carrier * A)
enum Inlet : int {
  kReset = 0,          // 1 holds the note at its start, 0 lets it run
  kDuration = 1,       // samples the envelopes take, > 0
  kAmplitude = 2,      // linear, times the amplitude envelope
  kCarrier = 3,        // Hz, times kCarrierScale
  kCarrierScale = 4,   // factor
  kIndexHigh = 5,      // modulation index at envelope value 1
  kIndexLow = 6,       // modulation index at envelope value 0
  kRatio = 7,          // modulator frequency / carrier frequency
  kAmpSelector = 8,    // amplitude envelope shape, 0..8
  kIndexSelector = 9,  // index envelope shape, 0..8
  kUnused = 10,        // never read
  kInletCount = 11
};

inline constexpr movra::InletInfo kInlets[kInletCount] = {
    {kReset, "reset", "1 holds the note at its start, 0 lets it run", "0 or 1"},
    {kDuration, "dur", "how long the envelopes take, greater than 0", "samples"},
    {kAmplitude, "amp", "amplitude, times the amplitude envelope", "linear"},
    {kCarrier, "freq", "carrier frequency, times inlet 4", "Hz"},
    {kCarrierScale, "freqscale", "carrier frequency factor, times inlet 3", "factor"},
    {kIndexHigh, "indexhigh", "modulation index at index envelope value 1", "index"},
    {kIndexLow, "indexlow", "modulation index at index envelope value 0", "index"},
    {kRatio, "ratio", "modulator frequency over carrier frequency", "ratio"},
    {kAmpSelector, "ampshape", "amplitude envelope shape", "selector 0..8"},
    {kIndexSelector, "indexshape", "index envelope shape", "selector 0..8"},
    {kUnused, "unused", "not read", "none"},
};

class mydsp final : public dsp {
  // The tables' storage, written only by fillTables.
  static float sEnvelopeStore[kEnvelopeCount][kEnvelopeStride];
  static float sSineStore[movra::kSineTableSize];

 public:
  // Tables shared by every instance of the external, read-only: envelope
  // shapes 0..8 and the sine table.
  static const float* const ftbl0;
  static const float* const ftbl1;
  static const float* const ftbl2;
  static const float* const ftbl3;
  static const float* const ftbl4;
  static const float* const ftbl5;
  static const float* const ftbl6;
  static const float* const ftbl7;
  static const float* const ftbl8;
  static const float* const ftbl9;

  // Fills the tables once per load: the first call fills them, every later
  // call (and one from another thread meanwhile) waits for that fill and
  // changes nothing. init calls it; so may anyone who reads the tables.
  static void fillTables();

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

  int getNumInputs() override { return kInletCount; }
  int getNumOutputs() override { return 1; }
  void buildUserInterface(UI* ui) override;
  void init(int samplingRate) override;
  void compute(int count, float** inputs, float** outputs) override;
  virtual void instanceInit(int samplingRate);
};

}  // namespace korvid
