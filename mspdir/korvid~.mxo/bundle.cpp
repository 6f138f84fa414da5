// Binds korvid's processor to the shared host glue.
#include "hostglue/processor_binding.h"
#include "korvid.h"

dsp* createProcessor() {
  return new korvid::mydsp;
}

void releaseProcessor(dsp* processor) {
  deleteProcessorAs<korvid::mydsp>(processor);
}

// korvid's tables are first built by its first instance.
bool initAtLoad() {
  return false;
}
