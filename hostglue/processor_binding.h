// What each bundle supplies to the shared glue: its processor. The glue names
// no concrete processor; a bundle's binding file implements these three.
#pragma once

#include "contracts/dsp.h"

// A new processor of the bundle's class; construction sets no member.
dsp* createProcessor();

// Deletes a processor made by createProcessor, through its concrete type
// (dsp has no virtual destructor).
void releaseProcessor(dsp* processor);

// Whether main initialises its throw-away processor before describing it,
// which builds the class-level tables at load time.
bool initAtLoad();

// Deletes a processor as its concrete type P, the type it was created as.
// The warning is about deleting a polymorphic type without a virtual
// destructor: the dynamic type is known here to be P exactly.
template <typename P>
void deleteProcessorAs(dsp* processor) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
  delete static_cast<P*>(processor);
#pragma GCC diagnostic pop
}
