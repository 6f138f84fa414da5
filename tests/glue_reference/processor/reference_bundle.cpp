// Binds the reference test processor to the shared host glue. compute reads
// input sample i before it writes output sample i.
#include "tests/glue_reference/processor/reference_processor.h"
#include "tests/support/stand_in_binding.h"

STAND_IN_BINDING(gluereference::mydsp, "gluereference~", /*initAtLoad=*/true, /*aliasSafe=*/true);
