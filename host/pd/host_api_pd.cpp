// The host interface of host/host_api.h, implemented on top of Pure Data.
//
// These definitions carry names that Pure Data also exports (post,
// outlet_new, dsp_addv, sys_getsr) with other types. The external is built
// with hidden visibility and a version script that exports only its setup
// entry, so the glue's calls bind here at link time and never to Pure Data's
// functions of the same name; Pure Data's own are reached from pd_class.cpp.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "host/host_api.h"
#include "host/pd/pd_bridge.h"

static_assert(offsetof(t_pxobject, z_misc) >= movra_pd::kHostHeaderBytes,
              "the host's words of t_pxobject must hold Pure Data's object header");
static_assert(offsetof(t_signal, s_n) == movra_pd::kSignalLengthOffset &&
                  offsetof(t_signal, s_vec) == movra_pd::kSignalVectorOffset,
              "t_signal must begin like Pure Data's signal record");
static_assert(offsetof(symbol, s_name) == movra_pd::kSymbolNameOffset,
              "symbol must begin like Pure Data's symbol");
static_assert(std::is_same<t_int, std::intptr_t>::value, "t_int is the pointer-size integer");

namespace {

// What main registered: the class's routines and the selectors bound with code 8.
struct ClassRoutines {
  t_newroutine create = nullptr;
  t_freeroutine release = nullptr;
  t_dspmethod dsp = nullptr;
  void* cls = nullptr;  // Pure Data's class, as setup handed it back
  std::vector<std::pair<std::string, t_gimmemethod>> messages;
};

// A routine the glue handed over as `method`, back as the type it is called with.
template <typename T>
T routineAs(method m) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(m));
}

ClassRoutines& routines() {
  static ClassRoutines r;
  return r;
}

std::vector<atom> toAtoms(int argc, const movra_pd::Arg* argv) {
  std::vector<atom> atoms(argc > 0 ? argc : 0);
  for (int i = 0; i < argc; ++i) {
    atom& a = atoms[i];
    a.a_w.w_long = 0;
    switch (argv[i].kind) {
      case movra_pd::Arg::kFloat:
        a.a_type = A_FLOAT;
        a.a_w.w_float = argv[i].value;
        break;
      case movra_pd::Arg::kSymbol:
        a.a_type = A_SYM;
        a.a_w.w_sym = static_cast<symbol*>(const_cast<void*>(argv[i].symbol));
        break;
      default:
        a.a_type = A_NOTHING;
        break;
    }
  }
  return atoms;
}

// Pure Data counts arguments in int; the glue takes a short.
short argumentCount(int argc) {
  return short(argc < 0 ? 0 : argc > 32767 ? 32767 : argc);
}

}  // namespace

// ---- the host interface ----

void setup(void** ident, method makefun, method freefun, short size, method, short, ...) {
  // The creation arguments declared after `type` are not needed: Pure Data
  // hands every argument over and the glue reads none of them.
  routines().create = routineAs<t_newroutine>(makefun);
  routines().release = routineAs<t_freeroutine>(freefun);
  routines().cls = movra_pd::createClass(std::size_t(size));
  *ident = routines().cls;
}

void addmess(method f, const char* selector, short type, ...) {
  void* cls = routines().cls;
  if (!cls) return;
  if (type == A_CANT && std::strcmp(selector, "dsp") == 0) {
    routines().dsp = routineAs<t_dspmethod>(f);
    movra_pd::bindDsp(cls);
  } else if (type == A_GIMME) {
    routines().messages.emplace_back(selector, routineAs<t_gimmemethod>(f));
    movra_pd::bindMessage(cls, selector);
  }
  // "assist" has no counterpart in Pure Data (a patch author opens the help
  // patch instead), so it stays unbound, as does any other code-9 selector.
}

void* newobject(void* cls) {
  return movra_pd::newRecord(cls);
}

void* outlet_new(void* x, const char* type) {
  return movra_pd::addOutlet(x, type);
}

void post(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::vector<char> text(length > 0 ? std::size_t(length) + 1 : 1, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size(), fmt, again);
  va_end(again);
  movra_pd::postLine(text.data());
}

void z_add_signalmethod(void) {
  if (routines().cls) movra_pd::makeSignalClass(routines().cls);
}

void z_dsp_setup(void* x, short nsignals) {
  movra_pd::addSignalInlets(x, nsignals);
}

// Pure Data rebuilds its chain right after it frees an object that has a
// "dsp" method, and runs no signal vector in between, so there is nothing to
// take out here.
void z_dsp_free(void*) {}

void dsp_addv(t_perfroutine f, int n, void** vector) {
  movra_pd::addToChain(f, n, vector);
}

float sys_getsr(void) {
  return movra_pd::samplingRate();
}

// ---- what Pure Data's side calls ----

namespace movra_pd {

void* newInstance(const void* className, int argc, const Arg* argv) {
  if (!routines().create) return nullptr;
  std::vector<atom> atoms = toAtoms(argc, argv);
  return routines().create(static_cast<symbol*>(const_cast<void*>(className)), argumentCount(argc),
                           atoms.data());
}

void freeInstance(void* record) {
  if (routines().release) routines().release(record);
}

void compileInstance(void* record, void* const* signals) {
  // The count array of the host interface is not read by the glue; Pure
  // Data has no such array to give.
  if (routines().dsp)
    routines().dsp(record, reinterpret_cast<t_signal**>(const_cast<void**>(signals)), nullptr);
}

bool refusesInplace(void* record) {
  return (static_cast<t_pxobject*>(record)->z_misc & Z_NO_INPLACE) != 0;
}

void sendMessage(void* record, const void* selector, int argc, const Arg* argv) {
  const symbol* name = static_cast<const symbol*>(selector);
  for (const auto& entry : routines().messages) {
    if (entry.first == name->s_name) {
      std::vector<atom> atoms = toAtoms(argc, argv);
      entry.second(record, const_cast<symbol*>(name), argumentCount(argc), atoms.data());
      return;
    }
  }
}

}  // namespace movra_pd
