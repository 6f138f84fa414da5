// sine~'s voice table.
#pragma once

#include "contracts/voice_table.h"
#include "tests/voices/sine/sine.h"

namespace sine {

namespace voice_detail {

// One row per inlet, in inlet order: a row beyond kInletCount fails to compile, but a missing one
// is silently zero-filled.
inline constexpr movra::InletView kViews[kInletCount] = {
    {{"Frequency", 0.0f, 440.0f, 20000.0f, "hz", false, nullptr, 0, "the sine's frequency"},
     "440.0"},
    {{"Amplitude", 0.0f, 0.5f, 1.0f, "coef", false, nullptr, 0, "linear"}, "0.1"},
};

}  // namespace voice_detail

// Holds no per-instance data; it pairs the processor type with its table so that one type argument
// can carry both.
struct Voice {
  using Processor = mydsp;
  // kInlets and kViews are passed as bare pointers sharing the single count kInletCount, so both
  // must keep that length.
  static constexpr movra::VoiceTable kTable = {
      "sine~",
      "Sine",
      "sine",
      "sine",
      "Table sine: a frequency and an amplitude.",
      "sine as it is: both parameters CV inputs, in inlet order.",
      kInlets,
      voice_detail::kViews,
      kInletCount,
      "A table sine, for the tests: freq in Hz, amp linear. Either input may be\n"
      "audio rate, control rate or a number.\n",
      nullptr,
  };
};

}  // namespace sine
