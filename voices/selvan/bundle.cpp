// Binds selvan's processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "voices/selvan/voice.h"

using selvan::Voice;

dsp* createProcessor() {
  return new Voice::Processor;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<Voice::Processor>(processor);
}

// selvan builds its sine table at load time.
bool initAtLoad() {
  return true;
}

const char* externalName() {
  return Voice::kTable.className;
}

// compute reads each input sample before it writes the output sample of that index.
bool aliasSafe() {
  return true;
}
