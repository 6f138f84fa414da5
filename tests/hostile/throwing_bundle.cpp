// Bundles whose C++ code lets an exception out into the host, one way per
// build: main throws a standard exception (HOSTILE_MAIN_THROWS), main throws
// an int (HOSTILE_MAIN_THROWS_INT), or the creation routine throws an int
// (HOSTILE_NEW_THROWS).
#include <stdexcept>

#include "host/host_api.h"

namespace {

void* hostileClass = nullptr;

void* hostileNew(symbol*, short, atom*) {
#ifdef HOSTILE_NEW_THROWS
  throw 7;
#endif
  return newobject(hostileClass);
}

void hostileFree(void*) {}

// Through a function type without parameters: a cast that -Wextra accepts.
template <typename F>
method asMethod(F* f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int main() {
#if defined(HOSTILE_MAIN_THROWS)
  throw std::runtime_error("thrown by main");
#elif defined(HOSTILE_MAIN_THROWS_INT)
  throw 7;
#endif
  setup(&hostileClass, asMethod(hostileNew), asMethod(hostileFree), short(sizeof(t_pxobject)),
        nullptr, A_GIMME, 0);
  z_add_signalmethod();
  return 0;
}
