// The server plug-in with the unit generator Selvan.
#include "bridges/sc/voice_unit.h"
#include "voices/selvan/selvan.h"

namespace movra_sc {
InterfaceTable* ft;
}

using SelvanUnit = movra_sc::VoiceUnit<selvan::mydsp, selvan::kInletCount>;

PluginLoad(Selvan) {
  movra_sc::ft = inTable;
  // Fills the shared sine table now, so that no unit's constructor on the
  // audio thread has to.
  selvan::mydsp tables;
  tables.init(44100);
  SelvanUnit::define("Selvan");
}
