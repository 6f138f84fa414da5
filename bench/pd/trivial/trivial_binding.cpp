// Binds the trivial processor to the glue as trivial~, with the facts that
// selvan~ declares, so the bridge takes the same path for both: each output
// sample is the input sample of the same index.
#include "bench/pd/trivial/trivial_processor.h"
#include "tests/support/stand_in_binding.h"

STAND_IN_BINDING(trivial::mydsp, "trivial~", /*initAtLoad=*/true, /*aliasSafe=*/true);
