// korvid's own LV2 plugin, played from MIDI (lv2_plugin.cpp): its port
// numbers. Its description is Lv2Plugin::controls() (voice.h).
#pragma once

#include "bridges/lv2/control_ports.h"
#include "voices/korvid/voice.h"

namespace korvid {
namespace lv2_port {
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
}  // namespace lv2_port
}  // namespace korvid
