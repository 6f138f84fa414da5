// Binds the alias test processor to the glue as aliasunsafe~, not alias-safe,
// as it is.
#include "tests/pd/alias_processor/alias_processor.h"
#include "tests/support/stand_in_binding.h"

STAND_IN_BINDING(aliastest::mydsp, "aliasunsafe~", /*initAtLoad=*/false, /*aliasSafe=*/false);
