// Names, ranges, units and defaults of the control ports. The defaults make
// sound at once: multipliers at 1, a 220 Hz carrier, a moderate depth, and
// for selvan a modulator at twice the carrier, whose sidebands fall on odd
// harmonics of 220 Hz and none on 0 Hz.
#include "bridges/lv2/control_ports.h"

#include <cmath>

#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace movra_lv2 {
namespace {

using K = PortKind;

constexpr float kMaxHz = 20000.0f;

const PortInfo kSelvanPorts[selvan_port::kCount] = {
    {K::kControlIn, selvan::kInlets[selvan::kCarFreq].symbol, "Carrier frequency", selvan::kCarFreq,
     0.0f, 220.0f, kMaxHz, "hz", false, nullptr, 0, "times the factor below"},
    {K::kControlIn, selvan::kInlets[selvan::kCarScale].symbol, "Carrier factor", selvan::kCarScale,
     0.0f, 1.0f, 16.0f, "coef", false, nullptr, 0, "multiplies the carrier frequency"},
    {K::kControlIn, selvan::kInlets[selvan::kCarOffset].symbol, "Carrier offset",
     selvan::kCarOffset, -kMaxHz, 0.0f, kMaxHz, "hz", false, nullptr, 0,
     "added to the carrier frequency"},
    {K::kControlIn, selvan::kInlets[selvan::kAmp].symbol, "Amplitude", selvan::kAmp, 0.0f, 0.5f,
     1.0f, "coef", false, nullptr, 0, "linear, times the factor below"},
    {K::kControlIn, selvan::kInlets[selvan::kAmpScale].symbol, "Amplitude factor",
     selvan::kAmpScale, 0.0f, 1.0f, 4.0f, "coef", false, nullptr, 0, "multiplies the amplitude"},
    {K::kControlIn, selvan::kInlets[selvan::kModFreq].symbol, "Modulator frequency",
     selvan::kModFreq, 0.0f, 440.0f, kMaxHz, "hz", false, nullptr, 0, "times the factor below"},
    {K::kControlIn, selvan::kInlets[selvan::kModScale].symbol, "Modulator factor",
     selvan::kModScale, 0.0f, 1.0f, 16.0f, "coef", false, nullptr, 0,
     "multiplies the modulator frequency"},
    {K::kControlIn, selvan::kInlets[selvan::kModOffsetA].symbol, "Modulator offset",
     selvan::kModOffsetA, -kMaxHz, 0.0f, kMaxHz, "hz", false, nullptr, 0,
     "added to the modulator frequency"},
    {K::kControlIn, selvan::kInlets[selvan::kModOffsetB].symbol, "Modulator offset 2",
     selvan::kModOffsetB, -kMaxHz, 0.0f, kMaxHz, "hz", false, nullptr, 0,
     "added to the modulator frequency"},
    {K::kControlIn, selvan::kInlets[selvan::kDepth].symbol, "Depth", selvan::kDepth, 0.0f, 220.0f,
     kMaxHz, "hz", false, nullptr, 0, "carrier deviation at full modulator"},
    {K::kControlIn, selvan::kInlets[selvan::kDepthScale].symbol, "Depth factor",
     selvan::kDepthScale, 0.0f, 1.0f, 16.0f, "coef", false, nullptr, 0, "multiplies the depth"},
    {K::kAudioOut, "out", "Output", -1, 0, 0, 0, nullptr, false, nullptr, 0, nullptr},
};

// Selector value v picks envelope table 8 - v (8 picks table 0).
const ScalePoint kShapes[korvid::kEnvelopeCount] = {
    {0, "Fall to a quarter, then decay"},
    {1, "Half start, rise, decay"},
    {2, "Rise, hold, release"},
    {3, "Rise, long hold"},
    {4, "Rise, decay"},
    {5, "Dip, swell, decay"},
    {6, "Short blip"},
    {7, "Swell"},
    {8, "Decay"},
};

const PortInfo kKorvidPorts[korvid_port::kCount] = {
    {K::kControlIn, korvid::kInlets[korvid::kDuration].symbol, "Envelope duration",
     korvid::kDuration, 0.001f, 1.0f, 30.0f, "s", false, nullptr, 0,
     "how long both envelopes take"},
    {K::kControlIn, korvid::kInlets[korvid::kAmplitude].symbol, "Amplitude", korvid::kAmplitude,
     0.0f, 0.5f, 1.0f, "coef", false, nullptr, 0, "linear, times the note's velocity / 127"},
    {K::kControlIn, korvid::kInlets[korvid::kCarrierScale].symbol, "Carrier factor",
     korvid::kCarrierScale, 0.0f, 1.0f, 16.0f, "coef", false, nullptr, 0,
     "multiplies the note's frequency"},
    {K::kControlIn, korvid::kInlets[korvid::kIndexHigh].symbol, "Index high", korvid::kIndexHigh,
     0.0f, 3.0f, 50.0f, nullptr, false, nullptr, 0, "modulation index at index envelope 1"},
    {K::kControlIn, korvid::kInlets[korvid::kIndexLow].symbol, "Index low", korvid::kIndexLow, 0.0f,
     0.5f, 50.0f, nullptr, false, nullptr, 0, "modulation index at index envelope 0"},
    {K::kControlIn, korvid::kInlets[korvid::kRatio].symbol, "Modulator ratio", korvid::kRatio, 0.0f,
     1.0f, 16.0f, "coef", false, nullptr, 0, "modulator frequency / carrier frequency"},
    {K::kControlIn, korvid::kInlets[korvid::kAmpSelector].symbol, "Amplitude envelope",
     korvid::kAmpSelector, 0.0f, 4.0f, 8.0f, nullptr, true, kShapes, korvid::kEnvelopeCount,
     "shape of the amplitude over the note"},
    {K::kControlIn, korvid::kInlets[korvid::kIndexSelector].symbol, "Index envelope",
     korvid::kIndexSelector, 0.0f, 8.0f, 8.0f, nullptr, true, kShapes, korvid::kEnvelopeCount,
     "shape of the modulation index over the note"},
    {K::kMidiIn, "midi", "MIDI in", -1, 0, 0, 0, nullptr, false, nullptr, 0,
     "note-on starts a note at its frame; note-off is ignored"},
    {K::kAudioOut, "out", "Output", -1, 0, 0, 0, nullptr, false, nullptr, 0, nullptr},
};

const PluginInfo kSelvan = {"selvan",
                            "selvan",
                            false,
                            false,
                            true,
                            kSelvanPorts,
                            selvan_port::kCount,
                            "Two-operator FM voice: a sine modulator scaled by a depth is added "
                            "to a sine carrier's frequency."};

const PluginInfo kKorvid = {"korvid",
                            "korvid",
                            true,
                            true,
                            true,
                            kKorvidPorts,
                            korvid_port::kCount,
                            "Monophonic FM instrument: each note-on starts a note whose amplitude "
                            "and modulation index follow one of nine envelope shapes."};

}  // namespace

const PluginInfo& selvanControls() {
  return kSelvan;
}

const PluginInfo& korvidControls() {
  return kKorvid;
}

float controlValue(const PortInfo& port, float raw) {
  if (std::isnan(raw)) return port.defaultValue;
  float v = raw < port.minimum ? port.minimum : (raw > port.maximum ? port.maximum : raw);
  if (port.integer) v = std::floor(v + 0.5f);
  return v;
}

}  // namespace movra_lv2
