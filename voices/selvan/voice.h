// selvan~'s voice table: its names in each host, and what hosts show of its
// inlets. The controls' defaults make sound at once: multipliers at 1, a
// 220 Hz carrier, a moderate depth, and a modulator at twice the carrier,
// whose sidebands fall on odd harmonics of 220 Hz and none on 0 Hz. The
// SuperCollider arguments keep their own defaults.
#pragma once

#include "contracts/voice_table.h"
#include "voices/selvan/selvan.h"

namespace selvan {

namespace voice_detail {

constexpr float kMaxHz = 20000.0f;

inline constexpr movra::InletView kViews[kInletCount] = {
    {{"Carrier frequency", 0.0f, 220.0f, kMaxHz, "hz", false, nullptr, 0, "times the factor below"},
     "440.0"},
    {{"Carrier factor", 0.0f, 1.0f, 16.0f, "coef", false, nullptr, 0,
      "multiplies the carrier frequency"},
     "1.0"},
    {{"Carrier offset", -kMaxHz, 0.0f, kMaxHz, "hz", false, nullptr, 0,
      "added to the carrier frequency"},
     "0.0"},
    {{"Amplitude", 0.0f, 0.5f, 1.0f, "coef", false, nullptr, 0, "linear, times the factor below"},
     "0.1"},
    {{"Amplitude factor", 0.0f, 1.0f, 4.0f, "coef", false, nullptr, 0, "multiplies the amplitude"},
     "1.0"},
    {{"Modulator frequency", 0.0f, 440.0f, kMaxHz, "hz", false, nullptr, 0,
      "times the factor below"},
     "220.0"},
    {{"Modulator factor", 0.0f, 1.0f, 16.0f, "coef", false, nullptr, 0,
      "multiplies the modulator frequency"},
     "1.0"},
    {{"Modulator offset", -kMaxHz, 0.0f, kMaxHz, "hz", false, nullptr, 0,
      "added to the modulator frequency"},
     "0.0"},
    {{"Modulator offset 2", -kMaxHz, 0.0f, kMaxHz, "hz", false, nullptr, 0,
      "added to the modulator frequency"},
     "0.0"},
    {{"Depth", 0.0f, 220.0f, kMaxHz, "hz", false, nullptr, 0,
      "carrier deviation at full modulator"},
     "0.0"},
    {{"Depth factor", 0.0f, 1.0f, 16.0f, "coef", false, nullptr, 0, "multiplies the depth"}, "1.0"},
};

}  // namespace voice_detail

struct Voice {
  using Processor = mydsp;
  static constexpr movra::VoiceTable kTable = {
      "selvan~",
      "Selvan",
      "selvan",
      "selvan",
      "Two-operator FM voice: a sine modulator scaled by a depth is added to a sine carrier's "
      "frequency.",
      "selvan as it is: every parameter a CV input, in inlet order.",
      kInlets,
      voice_detail::kViews,
      kInletCount,
      "A two-operator FM voice: a sine modulator, scaled by a depth in Hz, is\n"
      "added to a sine carrier's frequency. Its eleven inputs are the voice's\n"
      "inputs in order: the carrier frequency is freq * freqscale + freqoffset,\n"
      "the amplitude amp * ampscale, the modulator frequency\n"
      "modfreq * modscale + (modoffset + modoffset2), the depth depth * depthscale.\n"
      "Any input may be audio rate, control rate or a number; a control-rate input\n"
      "holds its value through each block.\n",
      nullptr,
  };
};

}  // namespace selvan
