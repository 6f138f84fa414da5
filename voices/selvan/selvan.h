// selvan~: a two-operator FM voice. A sine modulator scaled by a depth is
// added to the carrier's frequency; the carrier times an amplitude is the
// output. Every parameter is a signal input.
#pragma once

#include "contracts/dsp.h"
#include "contracts/inlet_table.h"
#include "contracts/sine_table.h"
#include "contracts/ui.h"

namespace selvan {

// The eleven signal inlets. The voice's rule, per sample:
//   modulator frequency fm = (in5 * in6) + (in7 + in8)
//   carrier frequency   fc = ((in9 * in10) * modulator) + ((in0 * in1) + in2)
//   output                 = (in3 * in4) * carrier
enum Inlet : int {
  kCarFreq = 0,      // Hz, times kCarScale
  kCarScale = 1,     // factor
  kCarOffset = 2,    // Hz, added to the product
  kAmp = 3,          // linear amplitude, times kAmpScale
  kAmpScale = 4,     // factor
  kModFreq = 5,      // Hz, times kModScale
  kModScale = 6,     // factor
  kModOffsetA = 7,   // Hz, added with kModOffsetB to the product
  kModOffsetB = 8,   // Hz
  kDepth = 9,        // Hz of carrier deviation, times kDepthScale
  kDepthScale = 10,  // factor
  kInletCount = 11
};

inline constexpr movra::InletInfo kInlets[kInletCount] = {
    {kCarFreq, "freq", "carrier frequency, times inlet 1", "Hz"},
    {kCarScale, "freqscale", "carrier frequency factor, times inlet 0", "factor"},
    {kCarOffset, "freqoffset", "added to the carrier frequency product", "Hz"},
    {kAmp, "amp", "amplitude, times inlet 4", "linear"},
    {kAmpScale, "ampscale", "amplitude factor, times inlet 3", "factor"},
    {kModFreq, "modfreq", "modulator frequency, times inlet 6", "Hz"},
    {kModScale, "modscale", "modulator frequency factor, times inlet 5", "factor"},
    {kModOffsetA, "modoffset", "added, with inlet 8, to the modulator frequency product", "Hz"},
    {kModOffsetB, "modoffset2", "added, with inlet 7, to the modulator frequency product", "Hz"},
    {kDepth, "depth", "modulation depth: carrier deviation at full modulator, times inlet 10",
     "Hz"},
    {kDepthScale, "depthscale", "modulation depth factor, times inlet 9", "factor"},
};

class mydsp final : public dsp {
  // The table's storage, written only by fillTables.
  static float sSineStore[movra::kSineTableSize];

 public:
  // Sine table shared by every instance of the external, read-only.
  static const float* const ftbl0;

  // Fills the table once per load: the first call fills it, every later call
  // (and one from another thread meanwhile) waits for that fill and changes
  // nothing. init calls it; so may anyone who reads the table.
  static void fillTables();

  int iSampleRate;
  float fInvSampleRate;
  float fModPhase[2];  // [0] this sample's phase, [1] the previous sample's
  float fCarPhase[2];

  int getNumInputs() override { return kInletCount; }
  int getNumOutputs() override { return 1; }
  void buildUserInterface(UI* ui) override;
  void init(int samplingRate) override;
  void compute(int count, float** inputs, float** outputs) override;
  virtual void instanceInit(int samplingRate);
};

}  // namespace selvan
