// A voice's table: its names in each host, its inlets, and what hosts show
// of each inlet. Every voice declares one, once, in voices/<name>/voice.h, as
// the type <name>::Voice; the bridges and the build read it instead of
// repeating it. The build names a voice's files after the voice's name
// (<name>~.mxo, <name>~.pd_linux, <Name>.so, the LV2 plugins <name> and
// <name>-cv): namedAfter checks that the table agrees.
#pragma once

#include "contracts/inlet_table.h"

namespace movra {

// A named value of an integer control: an entry of a menu.
struct ScalePoint {
  int value;
  const char* label;
};

// An inlet as a host shows it as a control: a knob, a slider or a menu. A
// row with no name is no control: the host, or a voice's own adapter,
// feeds that inlet itself.
struct ControlInfo {
  const char* name;  // shown to the user
  float minimum;
  float defaultValue;
  float maximum;
  const char* unit;  // an LV2 unit's name ("hz", "s", "coef"), or nullptr
  bool integer;
  const ScalePoint* points;  // pointCount named values, or nullptr
  int pointCount;
  const char* comment;
};

// What hosts show of one inlet.
struct InletView {
  ControlInfo control;
  // The SuperCollider argument's default, as sclang text ("440.0"); "" for
  // an argument without one; nullptr for no argument (the unit gets 0).
  const char* scDefault;
};

struct VoiceTable {
  const char* className;  // the external's class, "<name>~"
  const char* scUnit;     // the SuperCollider unit generator, "<Name>"
  const char* lv2Id;      // the LV2 plugin's URI ending, "<name>"; its CV variant's adds "-cv"
  const char* lv2Name;    // the LV2 plugin's name; its CV variant's adds " (CV)"
  const char* summary;    // one line: what the voice does (the control plugin's comment)
  const char* cvSummary;  // one line: the CV variant
  const InletInfo* inlets;
  const InletView* views;  // one per inlet, in inlet order
  int inletCount;
  // The SuperCollider class file's comment, lines ending in '\n' without
  // the "// ".
  const char* scComment;
  // sclang lines the class's *ar runs before it makes the unit, each ending
  // in '\n', or nullptr.
  const char* scPrelude;
};

// The voices of a list, as types: what the generated voice lists hold.
template <class... Voices>
struct VoiceList {};

constexpr bool sameText(const char* a, const char* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// Whether the table's names are the ones the build gives the voice's files.
constexpr bool namedAfter(const VoiceTable& t, const char* name) {
  const char* c = t.className;
  const char* n = name;
  for (; *n && *c == *n; ++c, ++n) {
  }
  if (*n || c[0] != '~' || c[1]) return false;
  if (!sameText(t.lv2Id, name) || !name[0]) return false;
  const char first = name[0] >= 'a' && name[0] <= 'z' ? char(name[0] - 'a' + 'A') : name[0];
  return t.scUnit[0] == first && sameText(t.scUnit + 1, name + 1);
}

// The inlets a host shows as controls.
constexpr int controlCount(const VoiceTable& t) {
  int n = 0;
  for (int k = 0; k < t.inletCount; ++k) n += t.views[k].control.name != nullptr;
  return n;
}

}  // namespace movra
