// Binds the control test processor to the shared host glue. It describes an
// uninitialised processor at load, as korvid does; compute reads no input.
#include "tests/host/test_processor/control_processor.h"
#include "tests/support/stand_in_binding.h"

STAND_IN_BINDING(controltest::mydsp, "controltest~", /*initAtLoad=*/false, /*aliasSafe=*/true);
