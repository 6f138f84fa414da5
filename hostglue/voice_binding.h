// The binding of a voice to the shared glue (processor_binding.h), from its
// voice table: the processor type and the class name come from the table;
// whether main initialises a processor at load (which builds the voice's
// tables then) and whether compute is alias-safe are the voice's to say.
// A voice's bundle.cpp is one use of the macro.
#pragma once

#include "hostglue/processor_binding.h"

#define MOVRA_BIND_VOICE(VOICE, INIT_AT_LOAD, ALIAS_SAFE) \
  dsp* createProcessor() {                                \
    return new VOICE::Processor;                          \
  }                                                       \
  void releaseProcessor(dsp* processor) {                 \
    deleteProcessorAs<VOICE::Processor>(processor);       \
  }                                                       \
  bool initAtLoad() {                                     \
    return INIT_AT_LOAD;                                  \
  }                                                       \
  const char* externalName() {                            \
    return VOICE::kTable.className;                       \
  }                                                       \
  bool aliasSafe() {                                      \
    return ALIAS_SAFE;                                    \
  }
