// Binds the alias test processor to the glue as aliassafe~, declared
// alias-safe although it is not, so that the output shows the bridge passing
// vectors in place.
#include "tests/pd/alias_processor/alias_processor.h"
#include "tests/support/stand_in_binding.h"

STAND_IN_BINDING(aliastest::mydsp, "aliassafe~", /*initAtLoad=*/false, /*aliasSafe=*/true);
