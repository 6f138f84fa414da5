// Binds the alias test processor to the glue as aliassafe~.
#include "hostglue/processor_binding.h"
#include "tests/pd/alias_processor/alias_processor.h"

dsp* createProcessor() {
  return new aliastest::mydsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<aliastest::mydsp>(processor);
}

bool initAtLoad() {
  return false;
}

const char* externalName() {
  return "aliassafe~";
}

// Declared alias-safe although it is not, so that the output shows the bridge
// passing vectors in place.
bool aliasSafe() {
  return true;
}
