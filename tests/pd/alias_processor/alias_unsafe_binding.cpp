// Binds the alias test processor to the glue as aliasunsafe~.
#include "alias_processor.h"
#include "hostglue/processor_binding.h"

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
