// The voices the web module holds: each one's name, inlet table, the
// controls the page draws for its inlets, and how to make and release its
// processor. The one list is in voices.cpp.
#pragma once

#include "contracts/dsp.h"
#include "contracts/inlet_table.h"

namespace movra_web {

// A page control for one inlet: range, default and whether it takes whole
// numbers only.
struct InletControl {
  float minimum;
  float defaultValue;
  float maximum;
  bool integer;
};

struct Voice {
  const char* name;  // as hosts know it, e.g. "selvan~"
  const movra::InletInfo* inlets;
  int inletCount;
  const InletControl* controls;  // one per inlet, in inlet order
  // The inlet a note-on drives, its frequency, its velocity (a linear gain)
  // and its reset (a one-sample pulse at the note's frame); -1 where the voice
  // plays no notes.
  int noteFrequencyInlet;
  int noteVelocityInlet;
  int noteResetInlet;
  // Envelope shapes a selector picks, each `envelopeSize` entries: the table
  // of selector value v is envelopes(v), for v in 0 .. envelopeCount - 1.
  // envelopeCount is 0 for a voice without them.
  int envelopeCount;
  int envelopeSize;
  const float* (*envelope)(int selector);
  int envelopeSelectors[2];  // the inlets that pick a shape, -1 for none
  dsp* (*create)();          // a processor, not yet initialised
  void (*release)(dsp*);
};

int voiceCount();
const Voice& voice(int index);

}  // namespace movra_web
