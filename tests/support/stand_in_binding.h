// The binding of a stand-in processor to the shared host glue: the functions
// of hostglue/processor_binding.h, defined by one line of the binding file.
#pragma once

#include "hostglue/processor_binding.h"

// STAND_IN_BINDING(P, name, atLoad, safe);
// createProcessor makes a P (construction sets no member), releaseProcessor
// deletes it as a P, initAtLoad returns atLoad, externalName name and
// aliasSafe safe.
#define STAND_IN_BINDING(P, name, atLoad, safe) \
  dsp* createProcessor() {                      \
    return new P;                               \
  }                                             \
  void releaseProcessor(dsp* processor) {       \
    deleteProcessorAs<P>(processor);            \
  }                                             \
  bool initAtLoad() {                           \
    return atLoad;                              \
  }                                             \
  const char* externalName() {                  \
    return name;                                \
  }                                             \
  bool aliasSafe() {                            \
    return safe;                                \
  }                                             \
  static_assert(true, "")
