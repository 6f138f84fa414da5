// The ports of the plugins as data, built from the voices' tables: the
// plugins read their control ranges from here and the Turtle writer
// describes every port from it, so the two can never disagree.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <type_traits>

#include "contracts/voice_table.h"

namespace movra_lv2 {

// Every plugin's URI is this base followed by its id. Hosts save it in every
// session: it never changes (docs/lv2.md says why it is a URN).
inline constexpr const char* kUriBase = "urn:movra:lv2:";
// The module's file, as the build names it on each system.
#ifdef _WIN32
inline constexpr const char* kBinary = "movra_lv2.dll";
#else
inline constexpr const char* kBinary = "movra_lv2.so";
#endif

enum class PortKind { kControlIn, kCvIn, kAudioOut, kMidiIn };

using movra::ScalePoint;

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

// The value a control port drives into the voice: clamped to its range, a
// value that is not a number taken as the default, integer ports rounded.
float controlValue(const PortInfo& port, float raw);

inline constexpr PortInfo kOutPort = {
    PortKind::kAudioOut, "out", "Output", -1, 0, 0, 0, nullptr, false, nullptr, 0, nullptr};

// The control ports of a voice, one per inlet its table shows as a control,
// in inlet order, followed by `tail`; N ports in all.
template <class Voice, std::size_t N>
constexpr std::array<PortInfo, N> controlsThen(std::initializer_list<PortInfo> tail) {
  std::array<PortInfo, N> ports{};
  std::size_t p = 0;
  const movra::VoiceTable& t = Voice::kTable;
  for (int k = 0; k < t.inletCount; ++k) {
    const movra::ControlInfo& c = t.views[k].control;
    if (!c.name) continue;
    ports[p++] = {PortKind::kControlIn, t.inlets[k].symbol, c.name, t.inlets[k].index, c.minimum,
                  c.defaultValue,       c.maximum,          c.unit, c.integer,         c.points,
                  c.pointCount,         c.comment};
  }
  for (const PortInfo& port : tail) ports[p++] = port;
  return ports;
}

// The generic control plugin of a voice: its controls, then the output.
template <class Voice>
struct ControlPorts {
  static constexpr int kControls = movra::controlCount(Voice::kTable);
  static constexpr int kOut = kControls;
  static constexpr int kCount = kControls + 1;
  static constexpr std::array<PortInfo, kCount> kPorts = controlsThen<Voice, kCount>({kOutPort});
  static constexpr PluginInfo kPlugin = {
      Voice::kTable.lv2Id,  Voice::kTable.lv2Name, false, false, true, kPorts.data(), kCount,
      Voice::kTable.summary};
};

// Whether a voice brings its own LV2 plugin (its table type declares
// Lv2Plugin) in place of the generic control plugin.
template <class Voice, class = void>
struct HasOwnPlugin : std::false_type {};
template <class Voice>
struct HasOwnPlugin<Voice, std::void_t<typename Voice::Lv2Plugin>> : std::true_type {};

// The ports of a voice's control plugin: its own, or the generic one's.
template <class Voice>
const PluginInfo& controlPlugin() {
  if constexpr (HasOwnPlugin<Voice>::value) {
    return Voice::Lv2Plugin::controls();
  } else {
    return ControlPorts<Voice>::kPlugin;
  }
}

// A plugin's URI as one string: the base, the voice's id and `suffix`.
template <class Voice, const char* const* suffix>
struct PluginUri {
  static constexpr std::size_t length(const char* s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
  }
  static constexpr std::size_t kLength =
      length(kUriBase) + length(Voice::kTable.lv2Id) + length(*suffix);
  struct Text {
    char chars[kLength + 1];
  };
  static constexpr Text make() {
    Text t{};
    std::size_t n = 0;
    for (const char* part : {kUriBase, Voice::kTable.lv2Id, *suffix}) {
      for (std::size_t i = 0; part[i]; ++i) t.chars[n++] = part[i];
    }
    t.chars[n] = '\0';
    return t;
  }
  static constexpr Text kText = make();
  static constexpr const char* get() { return kText.chars; }
};

inline constexpr const char* kNoSuffix = "";
inline constexpr const char* kCvSuffix = "-cv";

}  // namespace movra_lv2
