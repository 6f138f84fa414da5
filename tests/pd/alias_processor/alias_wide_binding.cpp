// Binds the five-output alias test processor to the glue as aliaswide~, not
// alias-safe, as it is.
#include "tests/pd/alias_processor/alias_processor.h"
#include "tests/support/stand_in_binding.h"

STAND_IN_BINDING(aliastest::widedsp, "aliaswide~", /*initAtLoad=*/false, /*aliasSafe=*/false);
