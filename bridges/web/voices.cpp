// The list of voices of the web module, the one place that names them.
#include "bridges/web/voices.h"

#include "hostglue/processor_binding.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace movra_web {
namespace {

template <class P>
dsp* create() {
  return new P;
}
template <class P>
void release(dsp* processor) {
  deleteProcessorAs<P>(processor);
}

constexpr float kMaxHz = 20000.0f;

// Defaults that sound at once: a 220 Hz carrier, a modulator at twice its
// frequency and a moderate depth.
const InletControl kSelvanControls[selvan::kInletCount] = {
    {0.0f, 220.0f, kMaxHz, false},   // freq
    {0.0f, 1.0f, 16.0f, false},      // freqscale
    {-kMaxHz, 0.0f, kMaxHz, false},  // freqoffset
    {0.0f, 0.5f, 1.0f, false},       // amp
    {0.0f, 1.0f, 4.0f, false},       // ampscale
    {0.0f, 440.0f, kMaxHz, false},   // modfreq
    {0.0f, 1.0f, 16.0f, false},      // modscale
    {-kMaxHz, 0.0f, kMaxHz, false},  // modoffset
    {-kMaxHz, 0.0f, kMaxHz, false},  // modoffset2
    {0.0f, 220.0f, kMaxHz, false},   // depth
    {0.0f, 1.0f, 16.0f, false},      // depthscale
};

// The reset holds the note until the first note-on; the duration is in
// samples (a second at 44.1 kHz).
const InletControl kKorvidControls[korvid::kInletCount] = {
    {0.0f, 1.0f, 1.0f, true},         // reset
    {1.0f, 44100.0f, 1.0e6f, false},  // dur
    {0.0f, 0.5f, 1.0f, false},        // amp
    {0.0f, 220.0f, kMaxHz, false},    // freq
    {0.0f, 1.0f, 16.0f, false},       // freqscale
    {0.0f, 3.0f, 50.0f, false},       // indexhigh
    {0.0f, 0.5f, 50.0f, false},       // indexlow
    {0.0f, 1.0f, 16.0f, false},       // ratio
    {0.0f, 4.0f, 8.0f, true},         // ampshape
    {0.0f, 8.0f, 8.0f, true},         // indexshape
    {0.0f, 0.0f, 0.0f, false},        // unused
};

// Selector v in 0..8 picks table 8 - v.
const float* korvidEnvelope(int selector) {
  korvid::mydsp::fillTables();
  static const float* const tables[korvid::kEnvelopeCount] = {
      korvid::mydsp::ftbl8, korvid::mydsp::ftbl7, korvid::mydsp::ftbl6,
      korvid::mydsp::ftbl5, korvid::mydsp::ftbl4, korvid::mydsp::ftbl3,
      korvid::mydsp::ftbl2, korvid::mydsp::ftbl1, korvid::mydsp::ftbl0};
  return tables[selector];
}

const Voice kVoices[] = {
    {"selvan~",
     selvan::kInlets,
     selvan::kInletCount,
     kSelvanControls,
     -1,
     -1,
     -1,
     0,
     0,
     nullptr,
     {-1, -1},
     &create<selvan::mydsp>,
     &release<selvan::mydsp>},
    {"korvid~",
     korvid::kInlets,
     korvid::kInletCount,
     kKorvidControls,
     korvid::kCarrier,
     korvid::kAmplitude,
     korvid::kReset,
     korvid::kEnvelopeCount,
     korvid::kEnvelopeSize,
     &korvidEnvelope,
     {korvid::kAmpSelector, korvid::kIndexSelector},
     &create<korvid::mydsp>,
     &release<korvid::mydsp>},
};

}  // namespace

int voiceCount() {
  return static_cast<int>(sizeof kVoices / sizeof kVoices[0]);
}

const Voice& voice(int index) {
  return kVoices[index];
}

}  // namespace movra_web
