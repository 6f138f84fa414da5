// Binds korvid's processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "voices/korvid/voice.h"

using korvid::Voice;

dsp* createProcessor() {
  return new Voice::Processor;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<Voice::Processor>(processor);
}

// korvid's tables are first built by its first instance.
bool initAtLoad() {
  return false;
}

const char* externalName() {
  return Voice::kTable.className;
}

// compute reads each input sample before it writes the output sample of that index.
bool aliasSafe() {
  return true;
}
