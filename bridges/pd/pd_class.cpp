// Pure Data's side of the bridge: the class and its methods, the inlets and
// outlets of an object, and the Pure Data functions that the host interface
// passes calls on to, called by their own names.
#include <m_pd.h>

#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

#include "bridges/pd/pd_bridge.h"

static_assert(std::is_same<t_int, movra_pd::Word>::value,
              "Pure Data's perform entries are the glue's");
static_assert(std::is_same<t_sample, float>::value, "the externals need 32-bit samples");

namespace movra_pd {
namespace {

// The bridge's own fields, after Pure Data's object header.
struct Bridge {
  t_float mainInlet;  // the main signal inlet's value while no signal is connected
  int inputs;         // signal inlets, the main one included
  int outputs;        // signal outlets
  t_sample* scratch;  // private output vectors: outputs × scratchLength samples
  int scratchLength;
};

// Every object is Pure Data's header, the bridge's fields, then the glue's
// record, which starts on the strictest alignment. The glue sees only its
// record; its header's host words are not used here, so Pure Data's header
// may have any size.
struct Object {
  t_object header;
  Bridge bridge;
};

constexpr std::size_t kRecordOffset = (sizeof(Object) + alignof(std::max_align_t) - 1) /
                                      alignof(std::max_align_t) * alignof(std::max_align_t);

Object* objectOf(void* record) {
  return reinterpret_cast<Object*>(static_cast<char*>(record) - kRecordOffset);
}
void* recordOf(void* object) {
  return static_cast<char*>(object) + kRecordOffset;
}

std::vector<Arg> toArgs(int argc, const t_atom* argv) {
  std::vector<Arg> args(std::size_t(argc > 0 ? argc : 0));
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (argv[i].a_type == A_FLOAT) {
      args[i] = Arg{Arg::kFloat, argv[i].a_w.w_float, nullptr};
    } else if (argv[i].a_type == A_SYMBOL) {
      args[i] = Arg{Arg::kSymbol, 0.0f, argv[i].a_w.w_symbol->s_name};
    } else {
      args[i] = Arg{Arg::kOther, 0.0f, nullptr};
    }
  }
  return args;
}

void* pdNew(t_symbol* name, int argc, t_atom* argv) {
  try {
    std::vector<Arg> args = toArgs(argc, argv);
    void* record = newInstance(name->s_name, argc, args.data());
    return record ? &objectOf(record)->header : nullptr;
  } catch (const std::bad_alloc&) {
    pd_error(nullptr, "%s: cannot create an instance: out of memory", name->s_name);
  }
  return nullptr;
}

void pdFree(Object* x) {
  freeInstance(recordOf(x));
  Bridge& bridge = x->bridge;
  if (bridge.scratch) {
    freebytes(bridge.scratch, sizeof(t_sample) * bridge.outputs * bridge.scratchLength);
  }
}

// Room for `outputs` private vectors of `length` samples, or null. A block
// that cannot be resized stays held, with its length, until pdFree.
t_sample* scratchFor(Bridge& bridge, int length) {
  if (bridge.scratchLength != length) {
    const std::size_t oldBytes = sizeof(t_sample) * bridge.outputs * bridge.scratchLength;
    const std::size_t newBytes = sizeof(t_sample) * bridge.outputs * length;
    void* block =
        bridge.scratch ? resizebytes(bridge.scratch, oldBytes, newBytes) : getbytes(newBytes);
    if (!block) return nullptr;
    bridge.scratch = static_cast<t_sample*>(block);
    bridge.scratchLength = length;
  }
  return bridge.scratch;
}

// An object that cannot be added to the chain clears its outlets every
// block: an outlet's vector may be an inlet's, which would otherwise go on.
void addSilence(t_signal** sp, int inputs, int outputs) {
  for (int o = 0; o < outputs; ++o) dsp_add_zero(sp[inputs + o]->s_vec, sp[inputs + o]->s_n);
}

void pdDsp(Object* x, t_signal** sp) {
  Bridge& bridge = x->bridge;
  const int inputs = bridge.inputs;
  const int outputs = bridge.outputs;
  const int count = inputs + outputs;
  if (count == 0) return;
  const int length = sp[0]->s_n;
  try {
    std::vector<float*> vectors(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) vectors[i] = sp[i]->s_vec;

    // Pure Data may give an outlet the vector of an inlet. When the record
    // asks for separate vectors and the processor may not write over its
    // inputs, such an output is computed into a private vector and copied to
    // Pure Data's after the perform routine has run.
    std::vector<int> copied;
    if (outputs > 0 && needsSeparateOutputs(recordOf(x))) {
      for (int o = 0; o < outputs; ++o) {
        bool shared = false;
        for (int i = 0; i < inputs; ++i) shared = shared || vectors[i] == vectors[inputs + o];
        if (shared) copied.push_back(o);
      }
      if (!copied.empty() && !scratchFor(bridge, length)) {
        pd_error(&x->header, "%s: no memory for its output vectors: silent",
                 class_getname(x->header.te_g.g_pd));
        addSilence(sp, inputs, outputs);
        return;
      }
      for (int o : copied) vectors[inputs + o] = bridge.scratch + std::size_t(o) * length;
    }
    compileInstance(recordOf(x), length, vectors.data(), count);
    for (int o : copied) {
      dsp_add_copy(bridge.scratch + std::size_t(o) * length, sp[inputs + o]->s_vec, length);
    }
  } catch (const std::bad_alloc&) {
    pd_error(&x->header, "%s: not added to the signal chain: out of memory",
             class_getname(x->header.te_g.g_pd));
    addSilence(sp, inputs, outputs);
  }
}

void pdMessage(Object* x, t_symbol* selector, int argc, t_atom* argv) {
  try {
    std::vector<Arg> args = toArgs(argc, argv);
    sendMessage(recordOf(x), selector->s_name, argc, args.data());
  } catch (const std::bad_alloc&) {
    pd_error(&x->header, "%s: message %s ignored: out of memory",
             class_getname(x->header.te_g.g_pd), selector->s_name);
  }
}

}  // namespace

void* createClass(const char* name, std::size_t recordSize) {
  // Any creation arguments are accepted; the glue reads none of them.
  return class_new(gensym(name),
                   reinterpret_cast<t_newmethod>(reinterpret_cast<void (*)(void)>(pdNew)),
                   reinterpret_cast<t_method>(pdFree), kRecordOffset + recordSize, CLASS_DEFAULT,
                   A_GIMME, A_NULL);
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
                       int(offsetof(Object, bridge) + offsetof(Bridge, mainInlet)));
}

void* newRecord(void* cls) {
  t_pd* object = pd_new(static_cast<t_class*>(cls));
  return object ? recordOf(object) : nullptr;
}

// The first signal inlet is the object's own; the others are made here, each
// taking a float as a constant signal while nothing is connected to it.
void addSignalInlets(void* record, int count) {
  Object* x = objectOf(record);
  x->bridge.inputs = count;
  for (int i = 1; i < count; ++i) signalinlet_new(&x->header, 0);
}

void* addOutlet(void* record, const char* type) {
  Object* x = objectOf(record);
  t_symbol* kind = gensym(type);
  if (kind == &s_signal) ++x->bridge.outputs;
  return outlet_new(&x->header, kind);
}

void postLine(const char* text) {
  post("%s", text);
}

void addToChain(PerformRoutine routine, int count, void* const* entries) {
  // Pure Data copies the entries; they are handed over as its t_int values.
  std::vector<t_int> words(std::size_t(count > 0 ? count : 0));
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = reinterpret_cast<t_int>(entries[i]);
  dsp_addv(routine, count, words.data());
}

float samplingRate() {
  return sys_getsr();
}

}  // namespace movra_pd
