// Pure Data's side of the bridge: the class and its methods, the inlets and
// outlets of an instance, and the Pure Data functions that the host
// interface passes calls on to.
#include <dlfcn.h>
#include <m_pd.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "host/pd/pd_bridge.h"

static_assert(offsetof(t_signal, s_n) == movra_pd::kSignalLengthOffset &&
                  offsetof(t_signal, s_vec) == movra_pd::kSignalVectorOffset,
              "Pure Data's signal record must begin like t_signal");
static_assert(std::is_same<t_sample, float>::value, "the externals need 32-bit samples");
static_assert(offsetof(t_symbol, s_name) == movra_pd::kSymbolNameOffset,
              "Pure Data's symbol must begin with its text");
// Pure Data's t_int is long, which on 32-bit targets is not intptr_t's type
// but has its size and representation.
static_assert(sizeof(t_int) == sizeof(std::intptr_t), "t_int is a pointer-size integer");

namespace movra_pd {
namespace {

// Pure Data's functions whose names the host interface also defines, with
// other types. Inside this external those names bind to the bridge's own
// hidden definitions (host_api_pd.cpp), so a direct call from here would come
// back to the bridge. They are looked up by name in the global scope instead,
// where only Pure Data exports them: the external exports nothing but its
// setup entry. decltype names the types without referring to the symbols.
struct PdFunctions {
  decltype(&::post) post = nullptr;
  decltype(&::outlet_new) outletNew = nullptr;
  decltype(&::dsp_addv) dspAddv = nullptr;
  decltype(&::sys_getsr) getSr = nullptr;
};

PdFunctions pd;

template <typename F>
bool lookUp(F& function, const char* name) {
  function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  return function != nullptr;
}

// The bridge's own fields, after the glue's record in every instance.
struct Tail {
  t_float mainInlet;  // the main signal inlet's value while no signal is connected
  int inputs;         // signal inlets, the main one included
  int outputs;        // signal outlets
  t_sample* scratch;  // private output vectors: outputs × scratchLength samples
  int scratchLength;
};

struct ClassState {
  const char* name = nullptr;  // set by the entry
  t_class* cls = nullptr;
  std::size_t tailOffset = 0;  // where Tail starts in a record
};

ClassState state;

// Pure Data's object header must lie within the host's words at the start of
// the glue's record. Where it is longer (28 bytes on 32-bit targets, 24 host
// bytes), the glue's record starts this far into Pure Data's object.
constexpr std::size_t kRecordOffset =
    sizeof(t_object) <= kHostHeaderBytes
        ? 0
        : (sizeof(t_object) - kHostHeaderBytes + alignof(std::max_align_t) - 1) /
              alignof(std::max_align_t) * alignof(std::max_align_t);

static_assert(kRecordOffset + kHostHeaderBytes >= sizeof(t_object),
              "Pure Data's object header must fit in the host's words of the record");

void* recordOf(t_object* x) {
  return reinterpret_cast<char*>(x) + kRecordOffset;
}
t_object* objectOf(void* record) {
  return reinterpret_cast<t_object*>(static_cast<char*>(record) - kRecordOffset);
}

Tail* tailOf(t_object* x) {
  return reinterpret_cast<Tail*>(reinterpret_cast<char*>(x) + state.tailOffset);
}

std::vector<Arg> toArgs(int argc, const t_atom* argv) {
  std::vector<Arg> args(argc > 0 ? argc : 0);
  for (int i = 0; i < argc; ++i) {
    if (argv[i].a_type == A_FLOAT) {
      args[i] = Arg{Arg::kFloat, argv[i].a_w.w_float, nullptr};
    } else if (argv[i].a_type == A_SYMBOL) {
      args[i] = Arg{Arg::kSymbol, 0.0f, argv[i].a_w.w_symbol};
    } else {
      args[i] = Arg{Arg::kOther, 0.0f, nullptr};
    }
  }
  return args;
}

void* pdNew(t_symbol* name, int argc, t_atom* argv) {
  std::vector<Arg> args = toArgs(argc, argv);
  void* record = newInstance(name, argc, args.data());
  return record ? objectOf(record) : nullptr;
}

void pdFree(t_object* x) {
  freeInstance(recordOf(x));
  Tail* tail = tailOf(x);
  if (tail->scratch) {
    freebytes(tail->scratch, sizeof(t_sample) * tail->outputs * tail->scratchLength);
  }
}

// Makes room for `outputs` private vectors of `length` samples.
t_sample* scratchFor(Tail* tail, int length) {
  if (tail->scratchLength != length) {
    const std::size_t oldBytes = sizeof(t_sample) * tail->outputs * tail->scratchLength;
    const std::size_t newBytes = sizeof(t_sample) * tail->outputs * length;
    tail->scratch = static_cast<t_sample*>(
        tail->scratch ? resizebytes(tail->scratch, oldBytes, newBytes) : getbytes(newBytes));
    tail->scratchLength = length;
  }
  return tail->scratch;
}

void pdDsp(t_object* x, t_signal** sp) {
  Tail* tail = tailOf(x);
  const int inputs = tail->inputs;
  const int outputs = tail->outputs;
  if (inputs + outputs == 0) return;
  if (outputs == 0 || !refusesInplace(recordOf(x))) {
    compileInstance(recordOf(x), reinterpret_cast<void* const*>(sp));
    return;
  }

  // Pure Data may give an outlet the vector of an inlet. The record asks for
  // separate vectors, so such an output is computed into a private vector and
  // copied to Pure Data's after the perform routine has run.
  const int length = sp[0]->s_n;
  std::vector<t_signal*> signals(sp, sp + inputs + outputs);
  std::vector<t_signal> privateOutputs(outputs);
  std::vector<int> copied;
  for (int o = 0; o < outputs; ++o) {
    t_signal* out = sp[inputs + o];
    bool shared = false;
    for (int i = 0; i < inputs; ++i) shared = shared || sp[i]->s_vec == out->s_vec;
    if (!shared) continue;
    privateOutputs[o] = *out;
    privateOutputs[o].s_vec = scratchFor(tail, length) + std::size_t(o) * length;
    signals[inputs + o] = &privateOutputs[o];
    copied.push_back(o);
  }
  compileInstance(recordOf(x), reinterpret_cast<void* const*>(signals.data()));
  for (int o : copied) {
    dsp_add_copy(tail->scratch + std::size_t(o) * length, sp[inputs + o]->s_vec, length);
  }
}

void pdMessage(t_object* x, t_symbol* selector, int argc, t_atom* argv) {
  std::vector<Arg> args = toArgs(argc, argv);
  sendMessage(recordOf(x), selector, argc, args.data());
}

}  // namespace

void* createClass(std::size_t recordSize) {
  if (!state.name) return nullptr;
  const char* missing = !lookUp(pd.post, "post")              ? "post"
                        : !lookUp(pd.outletNew, "outlet_new") ? "outlet_new"
                        : !lookUp(pd.dspAddv, "dsp_addv")     ? "dsp_addv"
                        : !lookUp(pd.getSr, "sys_getsr")      ? "sys_getsr"
                                                              : nullptr;
  if (missing) {
    pd_error(nullptr, "%s: this Pure Data does not provide %s", state.name, missing);
    return nullptr;
  }
  if (kRecordOffset + recordSize < sizeof(t_object)) return nullptr;

  const std::size_t end = kRecordOffset + recordSize;
  state.tailOffset = (end + alignof(Tail) - 1) / alignof(Tail) * alignof(Tail);
  // Any creation arguments are accepted; the glue reads none of them.
  state.cls = class_new(gensym(state.name),
                        reinterpret_cast<t_newmethod>(reinterpret_cast<void (*)(void)>(pdNew)),
                        reinterpret_cast<t_method>(pdFree), state.tailOffset + sizeof(Tail),
                        CLASS_DEFAULT, A_GIMME, A_NULL);
  return state.cls;
}

void bindDsp(void* cls) {
  class_addmethod(static_cast<t_class*>(cls), reinterpret_cast<t_method>(pdDsp), gensym("dsp"),
                  A_CANT, A_NULL);
}

void bindMessage(void* cls, const char* selector) {
  class_addmethod(static_cast<t_class*>(cls), reinterpret_cast<t_method>(pdMessage),
                  gensym(selector), A_GIMME, A_NULL);
}

// The first inlet becomes a signal inlet whose floats set a constant signal.
void makeSignalClass(void* cls) {
  class_domainsignalin(static_cast<t_class*>(cls),
                       int(state.tailOffset + offsetof(Tail, mainInlet)));
}

void* newRecord(void* cls) {
  return recordOf(reinterpret_cast<t_object*>(pd_new(static_cast<t_class*>(cls))));
}

// The first signal inlet is the object's own; the others are made here, each
// taking a float as a constant signal while nothing is connected to it.
void addSignalInlets(void* record, int count) {
  t_object* x = objectOf(record);
  tailOf(x)->inputs = count;
  for (int i = 1; i < count; ++i) signalinlet_new(x, 0);
}

void* addOutlet(void* record, const char* type) {
  t_symbol* kind = gensym(type);
  if (kind == &s_signal) ++tailOf(objectOf(record))->outputs;
  return pd.outletNew(objectOf(record), kind);
}

void postLine(const char* text) {
  pd.post("%s", text);
}

void addToChain(PerformRoutine routine, int count, void** entries) {
  // The routine's integer type is Pure Data's t_int in all but name.
  pd.dspAddv(reinterpret_cast<t_perfroutine>(routine), count, reinterpret_cast<t_int*>(entries));
}

float samplingRate() {
  return pd.getSr();
}

}  // namespace movra_pd

extern "C" void movra_pd_name_class(const char* name) {
  movra_pd::state.name = name;
}
