// Binds the silent test processor to the shared host glue. It has no
// signals, so no vector can alias another.
#include "tests/host/test_processor/silent_processor.h"
#include "tests/support/stand_in_binding.h"

STAND_IN_BINDING(silenttest::mydsp, "silenttest~", /*initAtLoad=*/true, /*aliasSafe=*/true);
