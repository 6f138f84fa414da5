// The host glue shared by every external: the instance record and the
// routines the host calls. Written against host/host_api.h only.
#pragma once

#include "contracts/dsp.h"
#include "host/host_api.h"

class mspUI;

// The instance record. The host allocates it with the size given to setup
// and frees it after movra_free returns.
struct movra {
  t_pxobject x_obj;  // the host's signal-object header
  void** pArgs;      // perform argument vector, n_in + n_out + 2 entries (calloc)
  mspUI* pRegistry;  // the instance's controls
  dsp* pProcessor;   // the instance's processor
  float** pVectors;  // n_in + n_out sample vectors as compute takes them (calloc)
  int nInputs;       // the processor's signal counts, read once at creation so
  int nOutputs;      // that no perform call asks the processor for them
};

// The class handle, written by setup during main.
extern void* movra_class;

// The routines the host calls. Each has exactly the type the host calls it
// through (host_api.h), so the record arrives as void* and is converted
// inside. None lets an exception out: the host is C.
extern "C" {
void* movra_new(symbol* name, short argc, atom* argv) noexcept;
void movra_free(void* record) noexcept;
void movra_dsp(void* record, t_signal** sp, short* count) noexcept;
t_int* movra_perform(t_int* w) noexcept;
void movra_assist(void* record, void* box, long kind, long index, char* text) noexcept;
void movra_method(void* record, symbol* selector, short argc, atom* argv) noexcept;
}

// The bundle's entry point is exported; a host that renames the interface
// (bridges/pd) builds the glue with this set to nothing and calls it itself.
#ifndef MOVRA_GLUE_ENTRY
#define MOVRA_GLUE_ENTRY MOVRA_EXPORT
#endif

// A glue routine as the generic routine type the host binds.
template <typename F>
method asMethod(F* routine) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(routine));
}

// Posts "<external>: <what>: <why>" or, with `about`, "... <why> <about>":
// the one line a refusal leaves. Allocates nothing, so it can report a
// failed allocation.
void postRefusal(const char* what, const char* why, const char* about = nullptr);
