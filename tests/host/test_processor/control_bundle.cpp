// Binds the control test processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "tests/host/test_processor/control_processor.h"

dsp* createProcessor() {
  return new controltest::mydsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<controltest::mydsp>(processor);
}

// Describes an uninitialised processor at load, as korvid does.
bool initAtLoad() {
  return false;
}

const char* externalName() {
  return "controltest~";
}

// compute reads no input.
bool aliasSafe() {
  return true;
}
