// The two halves of the Pure Data bridge and what passes between them.
//
// host_api_pd.cpp implements the host interface of host/host_api.h, under
// the names of pd_host_names.h, and sees only that header; pd_class.cpp
// talks to Pure Data and sees only m_pd.h. The two headers declare types of
// the same names (t_signal, A_FLOAT, ...) differently, so no file includes
// both, and everything that crosses between the halves is declared here with
// neutral types.
#pragma once

#include <cstddef>

namespace movra_pd {

// A perform entry. Both halves check that their t_int is this type, so a
// perform routine of the glue is one of Pure Data's as it is: long, or long
// long on 64-bit Windows (LLP64), as Pure Data's own.
#if defined(_WIN64)
using Word = long long;
#else
using Word = long;
#endif
using PerformRoutine = Word* (*)(Word*);

// One message argument on its way between the halves.
struct Arg {
  enum Kind { kFloat, kSymbol, kOther } kind;
  float value;       // kFloat
  const char* name;  // kSymbol: the symbol's text
};

// ---- Pure Data's side (pd_class.cpp), used by the host interface ----

// Creates the class `name` whose objects carry a glue record of recordSize
// bytes. Returns the class handle, or null.
void* createClass(const char* name, std::size_t recordSize);
void bindDsp(void* cls);
void bindMessage(void* cls, const char* selector);
void makeSignalClass(void* cls);
// A new object of the class; returns its glue record (zero-filled), or null.
void* newRecord(void* cls);
void addSignalInlets(void* record, int count);
void* addOutlet(void* record, const char* type);
void postLine(const char* text);
// count entries, each a pointer or an integer as the glue stored it.
void addToChain(PerformRoutine routine, int count, void* const* entries);
float samplingRate();

// ---- the host interface's side (host_api_pd.cpp), used by Pure Data's ----

// Each returns normally whatever the glue does: no exception reaches Pure Data.
void* newInstance(const char* className, int argc, const Arg* argv);
void freeInstance(void* record);
// vectors: one per signal inlet, then one per signal outlet, all of length samples.
void compileInstance(void* record, int length, float* const* vectors, int count);
// Whether an output may not share its vector with an input: the record asks
// for separate vectors and the processor does not declare itself alias-safe.
bool needsSeparateOutputs(void* record);
void sendMessage(void* record, const char* selector, int argc, const Arg* argv);

}  // namespace movra_pd

// How the external's setup entry, its one exported symbol, is marked.
#ifdef _WIN32
#define MOVRA_PD_EXPORT __declspec(dllexport)
#else
#define MOVRA_PD_EXPORT __attribute__((visibility("default")))
#endif

// The glue's entry, renamed by pd_host_names.h; it registers the class.
int movra_pd_main();
