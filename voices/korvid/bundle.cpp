// Binds korvid's processor to the shared host glue. korvid's tables are
// first built by its first instance; compute reads each input sample before
// it writes the output sample of that index.
#include "hostglue/voice_binding.h"
#include "voices/korvid/voice.h"

MOVRA_BIND_VOICE(korvid::Voice, /*initAtLoad=*/false, /*aliasSafe=*/true)
