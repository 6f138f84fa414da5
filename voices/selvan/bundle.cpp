// Binds selvan's processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "voices/selvan/selvan.h"

dsp* createProcessor() {
  return new selvan::mydsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<selvan::mydsp>(processor);
}

// selvan builds its sine table at load time.
bool initAtLoad() {
  return true;
}

const char* externalName() {
  return "selvan~";
}

// compute reads each input sample before it writes the output sample of that index.
bool aliasSafe() {
  return true;
}
