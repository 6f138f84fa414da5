// The control plugins' ports at their default values, as a host sets them
// before the user touches a knob.
#pragma once

#include <array>

#include "bridges/lv2/control_ports.h"

using Controls = std::array<float, movra_lv2::selvan_port::kControls>;
using KorvidControls = std::array<float, movra_lv2::korvid_port::kMidi>;

inline Controls selvanDefaults() {
  Controls c{};
  for (int p = 0; p < movra_lv2::selvan_port::kControls; ++p)
    c[p] = movra_lv2::selvanControls().ports[p].defaultValue;
  return c;
}

inline KorvidControls korvidDefaults() {
  KorvidControls c{};
  for (int p = 0; p < movra_lv2::korvid_port::kMidi; ++p)
    c[p] = movra_lv2::korvidControls().ports[p].defaultValue;
  return c;
}
