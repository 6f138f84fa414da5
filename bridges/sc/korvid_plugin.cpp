// The server plug-in with the unit generator Korvid.
#include "bridges/sc/voice_unit.h"
#include "voices/korvid/korvid.h"

namespace movra_sc {
InterfaceTable* ft;
}

using KorvidUnit = movra_sc::VoiceUnit<korvid::mydsp, korvid::kInletCount>;

PluginLoad(Korvid) {
  movra_sc::ft = inTable;
  // Fills the shared envelope and sine tables now, so that no unit's
  // constructor on the audio thread has to.
  korvid::mydsp tables;
  tables.init(44100);
  KorvidUnit::define("Korvid");
}
