// korvid~'s voice table: its names in each host, and what hosts show of its
// inlets. Its controls are those of the instrument korvid is as an LV2
// plugin (voices/korvid/lv2_plugin.cpp, korvid's own adapter in place of
// the generic control plugin): notes give the reset and the carrier, the
// duration is in seconds, and the eleventh inlet is not read at all. The
// SuperCollider arguments keep their own defaults. The web page's notes, its
// own controls and the envelope shapes it draws are kWeb.
#pragma once

#include "contracts/voice_table.h"
#include "voices/korvid/korvid.h"

struct LV2_Descriptor;
namespace movra_lv2 {
struct PluginInfo;
}

namespace korvid {

namespace voice_detail {

// Selector value v picks envelope table 8 - v (8 picks table 0).
inline constexpr movra::ScalePoint kShapes[kEnvelopeCount] = {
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

inline constexpr movra::InletView kViews[kInletCount] = {
    {{}, "0"},
    {{"Envelope duration", 0.001f, 1.0f, 30.0f, "s", false, nullptr, 0,
      "how long both envelopes take"},
     ""},
    {{"Amplitude", 0.0f, 0.5f, 1.0f, "coef", false, nullptr, 0,
      "linear, times the note's velocity / 127"},
     "0.1"},
    {{}, "440.0"},
    {{"Carrier factor", 0.0f, 1.0f, 16.0f, "coef", false, nullptr, 0,
      "multiplies the note's frequency"},
     "1.0"},
    {{"Index high", 0.0f, 3.0f, 50.0f, nullptr, false, nullptr, 0,
      "modulation index at index envelope 1"},
     "4.0"},
    {{"Index low", 0.0f, 0.5f, 50.0f, nullptr, false, nullptr, 0,
      "modulation index at index envelope 0"},
     "0.5"},
    {{"Modulator ratio", 0.0f, 1.0f, 16.0f, "coef", false, nullptr, 0,
      "modulator frequency / carrier frequency"},
     "2.0"},
    {{"Amplitude envelope", 0.0f, 4.0f, 8.0f, nullptr, true, kShapes, kEnvelopeCount,
      "shape of the amplitude over the note"},
     "4"},
    {{"Index envelope", 0.0f, 8.0f, 8.0f, nullptr, true, kShapes, kEnvelopeCount,
      "shape of the modulation index over the note"},
     "4"},
    {{}, nullptr},
};

// The web page plays korvid from notes and feeds every inlet itself: the
// reset and the carrier get controls of their own (the reset holds the voice
// silent until the first note), and the duration is in samples, as the inlet
// takes it.
inline constexpr movra::DirectControl kWebControls[] = {
    {kReset,
     {"Reset", 0.0f, 1.0f, 1.0f, nullptr, true, nullptr, 0,
      "1 holds the note, a note-on pulses it"}},
    {kDuration,
     {"Envelope duration", 1.0f, 44100.0f, 1.0e6f, nullptr, false, nullptr, 0,
      "in samples, a second at 44.1 kHz"}},
    {kCarrier,
     {"Carrier frequency", 0.0f, 220.0f, 20000.0f, "hz", false, nullptr, 0,
      "a note-on sets it from the note number"}},
};

// The shape that selector value v picks: table 8 - v.
inline const float* envelopeShape(int selector) {
  mydsp::fillTables();
  static const float* const tables[kEnvelopeCount] = {mydsp::ftbl8, mydsp::ftbl7, mydsp::ftbl6,
                                                      mydsp::ftbl5, mydsp::ftbl4, mydsp::ftbl3,
                                                      mydsp::ftbl2, mydsp::ftbl1, mydsp::ftbl0};
  return tables[selector];
}

}  // namespace voice_detail

// korvid played from MIDI, the LV2 plugin in place of the generic control
// plugin (voices/korvid/lv2_plugin.cpp).
struct Lv2Plugin {
  static const LV2_Descriptor* descriptor();
  static const movra_lv2::PluginInfo& controls();
};

struct Voice {
  using Processor = mydsp;
  using Lv2Plugin = korvid::Lv2Plugin;
  static constexpr movra::VoiceTable kTable = {
      "korvid~",
      "Korvid",
      "korvid",
      "korvid",
      "Monophonic FM instrument: each note-on starts a note whose amplitude and modulation index "
      "follow one of nine envelope shapes.",
      "korvid as it is: every parameter, the reset too, a CV input, in inlet order.",
      kInlets,
      voice_detail::kViews,
      kInletCount,
      "An FM voice that plays notes. The amplitude and the modulation index each\n"
      "follow one of nine envelope shapes (ampshape, indexshape: 0 to 8) over dur\n"
      "samples; while reset is 1 the note is held at its start, and it runs from\n"
      "the first sample at 0, fading in over 100 samples. The carrier frequency is\n"
      "freq * freqscale, the modulator's ratio times that, and the index moves\n"
      "from indexlow to indexhigh as its envelope goes from 0 to 1. The UGen's\n"
      "eleventh input is not read by the voice and is always 0 here. Any input\n"
      "may be audio rate, control rate or a number; a control-rate input holds its\n"
      "value through each block.\n",
      "// The envelopes take one second unless told otherwise.\n"
      "dur = dur ?? { SampleRate.ir };\n",
  };
  static constexpr movra::WebView kWeb = {
      kCarrier,
      kAmplitude,
      kReset,
      voice_detail::kWebControls,
      sizeof voice_detail::kWebControls / sizeof voice_detail::kWebControls[0],
      kEnvelopeCount,
      kEnvelopeSize,
      &voice_detail::envelopeShape,
      {kAmpSelector, kIndexSelector},
  };
};

}  // namespace korvid
