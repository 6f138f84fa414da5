// Binds sine's processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "tests/voices/sine/voice.h"

using sine::Voice;

dsp* createProcessor() {
  return new Voice::Processor;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<Voice::Processor>(processor);
}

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
