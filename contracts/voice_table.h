// A voice's table: its names in each host, its inlets, and what hosts show
// of each inlet. Every voice declares one, once, in voices/<name>/voice.h, as
// the type <name>::Voice; the bridges and the build read it instead of
// repeating it. The build names a voice's files after the voice's name
// (<name>~.mxo, <name>~.pd_linux, <Name>.so, the LV2 plugins <name> and
// <name>-cv): namedAfter checks that the table agrees.
#pragma once

#include <type_traits>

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

// What the web page shows and plays of a voice beyond its table, for a voice
// that needs more than its table gives: a voice's table type declares it as
// `static constexpr movra::WebView kWeb`; a voice without one plays no notes,
// has no shapes to draw and takes its table's controls.
//
// The page drives every inlet itself, so an inlet that other hosts feed from
// notes, or whose table control is in another unit than the inlet's (a
// duration in seconds that the host converts), needs a control of its own.
struct DirectControl {
  int inlet;
  ControlInfo control;
};

struct WebView {
  // The inlets a note-on drives: its frequency (Hz, from the note number),
  // its velocity (the inlet's control times velocity / 127) and its reset (a
  // one-sample pulse on the note's frame); -1 where none.
  int noteFrequency = -1;
  int noteVelocity = -1;
  int noteReset = -1;
  // Controls in place of the table's, in any order; an inlet with neither
  // is held at 0 (webControl).
  const DirectControl* controls = nullptr;
  int controlCount = 0;
  // Shapes that selector inlets pick, to be drawn: shape(v), of shapeSize
  // entries, for selector values v from 0 to shapeCount - 1.
  int shapeCount = 0;
  int shapeSize = 0;
  const float* (*shape)(int selector) = nullptr;
  int shapeSelectors[2] = {-1, -1};  // the inlets that pick one, -1 for none
};

// A voice's WebView: its kWeb, or the empty one.
template <class Voice, class = void>
struct WebViewOf {
  static constexpr WebView kView{};
};
template <class Voice>
struct WebViewOf<Voice, std::void_t<decltype(Voice::kWeb)>> {
  static constexpr WebView kView = Voice::kWeb;
};

// The control the web page draws for inlet k: the one the voice declares
// for the page, else the table's, else one held at 0 (no name, a range from
// 0 to 0).
constexpr ControlInfo webControl(const VoiceTable& t, const WebView& web, int k) {
  for (int i = 0; i < web.controlCount; ++i) {
    if (web.controls[i].inlet == k) return web.controls[i].control;
  }
  if (t.views[k].control.name) return t.views[k].control;
  return {nullptr, 0.0f, 0.0f, 0.0f, nullptr, false, nullptr, 0, nullptr};
}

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
