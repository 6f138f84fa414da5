// Binds the reference test processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "tests/glue_reference/processor/reference_processor.h"

dsp* createProcessor() {
  return new gluereference::mydsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<gluereference::mydsp>(processor);
}

bool initAtLoad() {
  return true;
}

const char* externalName() {
  return "gluereference~";
}

// compute reads input sample i before it writes output sample i.
bool aliasSafe() {
  return true;
}
