// The host interface of host/host_api.h, implemented on top of Pure Data
// under the names of pd_host_names.h (force-included by the build).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridges/pd/pd_bridge.h"
#include "host/host_api.h"
#include "hostglue/processor_binding.h"

static_assert(std::is_same<t_int, movra_pd::Word>::value,
              "the glue's perform entries are Pure Data's");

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

// The glue's view of a message's arguments: atoms, and the symbols they point to.
struct Atoms {
  std::vector<symbol> symbols;
  std::vector<atom> atoms;

  Atoms(int argc, const movra_pd::Arg* argv)
      : symbols(std::size_t(argc > 0 ? argc : 0)), atoms(symbols.size()) {
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      atom& a = atoms[i];
      a.a_w.w_long = 0;
      switch (argv[i].kind) {
        case movra_pd::Arg::kFloat:
          a.a_type = A_FLOAT;
          a.a_w.w_float = argv[i].value;
          break;
        case movra_pd::Arg::kSymbol:
          symbols[i].s_name = argv[i].name;
          a.a_type = A_SYM;
          a.a_w.w_sym = &symbols[i];
          break;
        default:
          a.a_type = A_NOTHING;
          break;
      }
    }
  }
  // Pure Data counts arguments in int; the glue takes a short.
  short count() const { return short(atoms.size() > 32767 ? 32767 : atoms.size()); }
  atom* data() { return atoms.empty() ? nullptr : atoms.data(); }
};

}  // namespace

// ---- the host interface ----

extern "C" {

void setup(void** ident, method makefun, method freefun, short size, method, short, ...) {
  // The creation arguments declared after `type` are not read: Pure Data
  // hands every argument over and the glue reads none of them.
  routines().create = routineAs<t_newroutine>(makefun);
  routines().release = routineAs<t_freeroutine>(freefun);
  routines().cls = movra_pd::createClass(externalName(), std::size_t(size));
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
  char text[1024];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);  // a longer line is cut
  va_end(args);
  movra_pd::postLine(text);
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

}  // extern "C"

// ---- what Pure Data's side calls ----

namespace movra_pd {

void* newInstance(const char* className, int argc, const Arg* argv) {
  if (!routines().create) return nullptr;
  try {
    symbol name{className};
    Atoms args(argc, argv);
    return routines().create(&name, args.count(), args.data());
  } catch (const std::exception& e) {
    post("%s: %s", externalName(), e.what());  // the arguments' copy; the glue throws nothing
  }
  return nullptr;
}

void freeInstance(void* record) {
  if (routines().release) routines().release(record);
}

void compileInstance(void* record, int length, float* const* vectors, int count) {
  if (!routines().dsp) return;
  try {
    std::vector<t_signal> signals(std::size_t(count > 0 ? count : 0));
    std::vector<t_signal*> pointers(signals.size());
    for (std::size_t i = 0; i < signals.size(); ++i) {
      signals[i] = t_signal{length, vectors[i]};
      pointers[i] = &signals[i];
    }
    // The count array of the host interface is not read by the glue; Pure
    // Data has no such array to give.
    routines().dsp(record, pointers.data(), nullptr);
  } catch (const std::exception& e) {
    post("%s: %s", externalName(), e.what());
  }
}

bool needsSeparateOutputs(void* record) {
  const bool refuses = (static_cast<t_pxobject*>(record)->z_misc & Z_NO_INPLACE) != 0;
  return refuses && !aliasSafe();
}

void sendMessage(void* record, const char* selector, int argc, const Arg* argv) {
  try {
    for (const auto& entry : routines().messages) {
      if (entry.first == selector) {
        symbol name{selector};
        Atoms args(argc, argv);
        entry.second(record, &name, args.count(), args.data());
        return;
      }
    }
  } catch (const std::exception& e) {
    post("%s: %s", externalName(), e.what());
  }
}

}  // namespace movra_pd
