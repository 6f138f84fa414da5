// Binds sine's processor to the shared host glue. sine builds its table at
// load time; compute reads each input sample before it writes the output
// sample of that index.
#include "hostglue/voice_binding.h"
#include "tests/voices/sine/voice.h"

MOVRA_BIND_VOICE(sine::Voice, /*initAtLoad=*/true, /*aliasSafe=*/true)
