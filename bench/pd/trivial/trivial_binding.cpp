// Binds the trivial processor to the glue as trivial~, with the facts that
// selvan~ declares, so the bridge takes the same path for both.
#include "bench/pd/trivial/trivial_processor.h"
#include "hostglue/processor_binding.h"

dsp* createProcessor() {
  return new trivial::mydsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<trivial::mydsp>(processor);
}

bool initAtLoad() {
  return true;
}

const char* externalName() {
  return "trivial~";
}

// Each output sample is the input sample of the same index.
bool aliasSafe() {
  return true;
}
