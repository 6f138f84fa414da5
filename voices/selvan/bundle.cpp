// Binds selvan's processor to the shared host glue. selvan builds its sine
// table at load time; compute reads each input sample before it writes the
// output sample of that index.
#include "hostglue/voice_binding.h"
#include "voices/selvan/voice.h"

MOVRA_BIND_VOICE(selvan::Voice, /*initAtLoad=*/true, /*aliasSafe=*/true)
