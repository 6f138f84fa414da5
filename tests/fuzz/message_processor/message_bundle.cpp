// Binds the message fuzz processor to the shared host glue. Not declared
// alias-safe: nothing here needs it.
#include "tests/fuzz/message_processor/message_processor.h"
#include "tests/support/stand_in_binding.h"

STAND_IN_BINDING(fuzzmsg::mydsp, "fuzzmsg~", /*initAtLoad=*/true, /*aliasSafe=*/false);
