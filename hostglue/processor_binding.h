// What each external supplies to the shared glue: its processor and a few
// facts about it. The glue names no concrete processor; a binding file
// implements these functions.
#pragma once

#include "contracts/dsp.h"

// A new processor of the external's class; construction sets no member.
// Throws std::bad_alloc when there is no memory for it.
dsp* createProcessor();

// Deletes a processor made by createProcessor, through its concrete type
// (dsp has no virtual destructor).
void releaseProcessor(dsp* processor);

// Whether main initialises its throw-away processor before describing it,
// which builds the class-level tables at load time.
bool initAtLoad();

// The external's class name, as hosts know it ("<name>~"); it begins
// every console line the glue posts about a failure.
const char* externalName();

// Whether compute reads every input sample i before it writes output sample
// i, so that an output vector may be one of the input vectors. A host that
// passes vectors in place need not copy for such a processor.
bool aliasSafe();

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
