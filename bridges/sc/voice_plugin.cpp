// A voice as a SuperCollider server plug-in with one unit generator, named
// by the voice's table. Compiled once per voice: the build names the voice's
// header (MOVRA_VOICE_HEADER) and its table type (MOVRA_VOICE).
#include "bridges/sc/voice_unit.h"
#include MOVRA_VOICE_HEADER

namespace movra_sc {
InterfaceTable* ft;
}

namespace {
using Voice = MOVRA_VOICE;
using VoiceUnit = movra_sc::VoiceUnit<Voice::Processor, Voice::kTable.inletCount>;
}  // namespace

PluginLoad(MovraVoice) {
  movra_sc::ft = inTable;
  // Fills the voice's shared tables now, so that no unit's constructor on
  // the audio thread has to.
  Voice::Processor tables;
  tables.init(44100);
  VoiceUnit::define(Voice::kTable.scUnit);
}
