// Binds the alias test processor to the glue as aliasunsafe~.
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
  return "aliasunsafe~";
}

// Not alias-safe, as it is.
bool aliasSafe() {
  return false;
}
