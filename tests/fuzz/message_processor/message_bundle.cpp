// Binds the message fuzz processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "tests/fuzz/message_processor/message_processor.h"

dsp* createProcessor() {
  return new fuzzmsg::mydsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<fuzzmsg::mydsp>(processor);
}

bool initAtLoad() {
  return true;
}

const char* externalName() {
  return "fuzzmsg~";
}

// Not declared: nothing here needs it.
bool aliasSafe() {
  return false;
}
