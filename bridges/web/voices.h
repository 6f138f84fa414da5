// The voices the web module holds, those of the list it is built with
// (movra_voices.h): each one's table, the control the page draws for each
// inlet, what the page plays and draws beyond the table (movra::WebView),
// and how to make and release its processor.
#pragma once

#include "contracts/dsp.h"
#include "contracts/voice_table.h"

namespace movra_web {

// The most inlets a voice of the module may have.
constexpr int kMaxInlets = 32;

struct Voice {
  const movra::VoiceTable* table;  // its name (className), inlets, controls
  // One per inlet, in inlet order: the table's control, the one the voice
  // declares for the page in its place, or one held at 0.
  const movra::ControlInfo* controls;
  const movra::WebView* web;
  dsp* (*create)();  // a processor, not yet initialised
  void (*release)(dsp*);
};

int voiceCount();
const Voice& voice(int index);

}  // namespace movra_web
