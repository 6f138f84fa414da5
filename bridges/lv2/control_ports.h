// The ports of the four plugins as data: the plugins read their control
// ranges from here and the Turtle writer describes every port from it, so the
// two can never disagree.
#pragma once

namespace movra_lv2 {

// Every plugin's URI is this base followed by its id.
#define MOVRA_LV2_URI(id) "https://movra.invalid/lv2/" id
inline constexpr const char* kUriBase = MOVRA_LV2_URI("");
// The module's file, as the build names it on each system.
#ifdef _WIN32
inline constexpr const char* kBinary = "movra_lv2.dll";
#else
inline constexpr const char* kBinary = "movra_lv2.so";
#endif

enum class PortKind { kControlIn, kCvIn, kAudioOut, kMidiIn };

struct ScalePoint {
  int value;
  const char* label;
};

struct PortInfo {
  PortKind kind;
  const char* symbol;
  const char* name;
  int inlet;  // the processor input this port drives, -1 for none
  float minimum;
  float defaultValue;
  float maximum;
  const char* unit;  // suffix of an LV2 units URI ("hz", "s", "coef"), or nullptr
  bool integer;
  const ScalePoint* points;
  int pointCount;
  const char* comment;
};

struct PluginInfo {
  const char* id;  // last part of the URI, also the Turtle file's name
  const char* name;
  bool instrument;  // lv2:InstrumentPlugin rather than lv2:GeneratorPlugin
  bool needsMap;    // urid:map is required (the MIDI input needs it)
  bool options;     // reads the host's maximum block length (control variants)
  const PortInfo* ports;
  int portCount;
  const char* comment;
};

// The plugins with control ports. The CV variants need no table of their
// own: their ports are the voices' inlet tables plus one audio output.
const PluginInfo& selvanControls();
const PluginInfo& korvidControls();

// The value a control port drives into the voice: clamped to its range, a
// value that is not a number taken as the default, integer ports rounded.
float controlValue(const PortInfo& port, float raw);

// Port indices of the control variants.
namespace selvan_port {
inline constexpr int kControls = 11;  // 0..10: one per inlet, in inlet order
inline constexpr int kOut = 11;
inline constexpr int kCount = 12;
}  // namespace selvan_port

namespace korvid_port {
enum : int {
  kDur = 0,
  kAmp,
  kFreqScale,
  kIndexHigh,
  kIndexLow,
  kRatio,
  kAmpShape,
  kIndexShape,
  kMidi,
  kOut,
  kCount
};
}  // namespace korvid_port

}  // namespace movra_lv2
