// The entry Pure Data looks for when it loads an external: <name>_tilde_setup
// for <name>~, set per external by the build as MOVRA_PD_SETUP. It runs the
// glue's entry, which registers the class.
#include "bridges/pd/pd_bridge.h"

extern "C" MOVRA_PD_EXPORT void MOVRA_PD_SETUP(void) {
  movra_pd_main();
}
