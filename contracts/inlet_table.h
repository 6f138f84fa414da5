// One line of a voice's inlet table: what a signal inlet carries, in the
// style of a datasheet. Hosts, help files, tests and docs read the table
// instead of repeating it.
#pragma once

namespace movra {

struct InletInfo {
  int index;            // position among the processor's inputs, from 0
  const char* symbol;   // short lower-case name, usable as a port or argument name
  const char* meaning;  // what the value does in the voice's rule
  const char* unit;     // "Hz", "samples", "factor", "selector 0..8", ...
};

}  // namespace movra
