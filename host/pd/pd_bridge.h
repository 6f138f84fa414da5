// The two halves of the Pure Data bridge and what passes between them.
//
// host_api_pd.cpp implements the host interface of host/host_api.h and sees
// only that header; pd_class.cpp talks to Pure Data and sees only m_pd.h. The
// two headers declare the same names with other types (t_int, t_signal, post,
// outlet_new, dsp_addv, sys_getsr), so no file includes both, and everything
// that crosses between the halves is declared here with neutral types.
//
// Everything here is private to one external: the externals are built with
// hidden visibility and export only their setup entry.
#pragma once

#include <cstddef>
#include <cstdint>

namespace movra_pd {

// One message argument on its way between the halves.
struct Arg {
  enum Kind { kFloat, kSymbol, kOther } kind;
  float value;         // kFloat
  const void* symbol;  // kSymbol: an interned name whose first field is its text
};

using PerformRoutine = std::intptr_t* (*)(std::intptr_t*);

// The host's words at the start of a record: Pure Data's object header lives there.
constexpr std::size_t kHostHeaderBytes = 6 * sizeof(void*);

// Where a signal connection keeps its length and its vector; both hosts'
// signal records begin this way, so Pure Data's are handed to the glue as they are.
constexpr std::size_t kSignalLengthOffset = 0;
constexpr std::size_t kSignalVectorOffset = sizeof(void*);

// Name lookups of interned symbols: the text pointer is the first field.
constexpr std::size_t kSymbolNameOffset = 0;

// ---- Pure Data's side (pd_class.cpp), used by the host interface ----

// Creates the class named by the entry, for records of recordSize bytes.
// Returns the class handle, or null when Pure Data lacks what the bridge needs.
void* createClass(std::size_t recordSize);
void bindDsp(void* cls);
void bindMessage(void* cls, const char* selector);
void makeSignalClass(void* cls);
void* newRecord(void* cls);
void addSignalInlets(void* record, int count);
void* addOutlet(void* record, const char* type);
void postLine(const char* text);
void addToChain(PerformRoutine routine, int count, void** entries);
float samplingRate();

// ---- the host interface's side (host_api_pd.cpp), used by Pure Data's ----

void* newInstance(const void* className, int argc, const Arg* argv);
void freeInstance(void* record);
// signals: one per signal inlet, then one per signal outlet.
void compileInstance(void* record, void* const* signals);
bool refusesInplace(void* record);
void sendMessage(void* record, const void* selector, int argc, const Arg* argv);

}  // namespace movra_pd

// Called by the entry with the class name before it runs the glue's main.
extern "C" void movra_pd_name_class(const char* name);
