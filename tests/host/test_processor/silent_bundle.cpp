// Binds the silent test processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "tests/host/test_processor/silent_processor.h"

dsp* createProcessor() {
  return new silenttest::mydsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<silenttest::mydsp>(processor);
}

bool initAtLoad() {
  return true;
}

const char* externalName() {
  return "silenttest~";
}

// The processor has no signals.
bool aliasSafe() {
  return true;
}
