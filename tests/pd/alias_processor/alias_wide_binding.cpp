// Binds the five-output alias test processor to the glue as aliaswide~.
#include "hostglue/processor_binding.h"
#include "tests/pd/alias_processor/alias_processor.h"

dsp* createProcessor() {
  return new aliastest::widedsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<aliastest::widedsp>(processor);
}

bool initAtLoad() {
  return false;
}

const char* externalName() {
  return "aliaswide~";
}

// Not alias-safe, as it is.
bool aliasSafe() {
  return false;
}
