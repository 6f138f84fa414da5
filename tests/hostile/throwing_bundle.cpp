// Bundles whose C++ code lets an exception out into the host, one way per
// build: main throws a standard exception (HOSTILE_MAIN_THROWS) or an int
// (HOSTILE_MAIN_THROWS_INT); the creation routine (HOSTILE_NEW_THROWS), the
// "dsp" routine (HOSTILE_DSP_THROWS) or the perform routine
// (HOSTILE_PERFORM_THROWS) throws an int.
#include <stdexcept>

#include "host/host_api.h"

namespace {

void* hostileClass = nullptr;
void* performArgs[1];

void* hostileNew(symbol*, short, atom*) {
#ifdef HOSTILE_NEW_THROWS
  throw 7;
#endif
  void* x = newobject(hostileClass);
  outlet_new(x, "signal");
  return x;
}

void hostileFree(void*) {}

t_int* hostilePerform(t_int* w) {
#ifdef HOSTILE_PERFORM_THROWS
  throw 7;
#endif
  return w + 2;
}

void hostileDsp(void* x, t_signal**, short*) {
#ifdef HOSTILE_DSP_THROWS
  throw 7;
#endif
  performArgs[0] = x;
  dsp_addv(hostilePerform, 1, performArgs);
}

// Through a function type without parameters: a cast that -Wextra accepts.
template <typename F>
method asMethod(F* f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

}  // namespace

extern "C" MOVRA_EXPORT int main() {
#if defined(HOSTILE_MAIN_THROWS)
  throw std::runtime_error("thrown by main");
#elif defined(HOSTILE_MAIN_THROWS_INT)
  throw 7;
#endif
  setup(&hostileClass, asMethod(hostileNew), asMethod(hostileFree), short(sizeof(t_pxobject)),
        nullptr, A_GIMME, 0);
  addmess(asMethod(hostileDsp), "dsp", A_CANT, 0);
  z_add_signalmethod();
  return 0;
}
