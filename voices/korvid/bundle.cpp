// Binds korvid's processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "voices/korvid/korvid.h"

dsp* createProcessor() {
  return new korvid::mydsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<korvid::mydsp>(processor);
}

// korvid's tables are first built by its first instance.
bool initAtLoad() {
  return false;
}

const char* externalName() {
  return "korvid~";
}

// compute reads each input sample before it writes the output sample of that index.
bool aliasSafe() {
  return true;
}
