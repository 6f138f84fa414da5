// The two control plugins of the product's bundle: their tables, their port
// numbers, and their ports at their default values, as a host sets them
// before the user touches a knob.
#pragma once

#include <array>

#include "bridges/lv2/control_ports.h"
#include "voices/korvid/lv2_plugin.h"
#include "voices/selvan/voice.h"

namespace selvan_port {
using Ports = movra_lv2::ControlPorts<selvan::Voice>;
inline constexpr int kControls = Ports::kControls;  // 0..10: one per inlet, in inlet order
inline constexpr int kOut = Ports::kOut;
inline constexpr int kCount = Ports::kCount;
}  // namespace selvan_port
namespace korvid_port = korvid::lv2_port;

inline const movra_lv2::PluginInfo& selvanControls() {
  return movra_lv2::controlPlugin<selvan::Voice>();
}

inline const movra_lv2::PluginInfo& korvidControls() {
  return movra_lv2::controlPlugin<korvid::Voice>();
}

using Controls = std::array<float, selvan_port::kControls>;
using KorvidControls = std::array<float, korvid_port::kMidi>;

inline Controls selvanDefaults() {
  Controls c{};
  for (int p = 0; p < selvan_port::kControls; ++p) c[p] = selvanControls().ports[p].defaultValue;
  return c;
}

inline KorvidControls korvidDefaults() {
  KorvidControls c{};
  for (int p = 0; p < korvid_port::kMidi; ++p) c[p] = korvidControls().ports[p].defaultValue;
  return c;
}
