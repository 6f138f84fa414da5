// The embedded host's process-wide state, shared by the host interface
// definitions, bundles and instances. Internal to the library.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/embedded/embedded_host.h"

namespace movra {
namespace host {
namespace detail {

// The host's bookkeeping for one record made by newobject.
struct ObjectInfo {
  ClassRecord* cls = nullptr;
  int signalInlets = 0;
  std::vector<std::string> outletTypes;
  int dspFreeCount = 0;
  std::vector<PerformEntry> chain;
};

struct HostState {
  float samplingRate = 44100.0f;
  std::vector<std::string> console;
  ConsoleSink sink;

  // Classes are never freed: the routines of a class may be needed for as
  // long as any of its records lives, and a class is a few bytes.
  std::vector<std::unique_ptr<ClassRecord>> classes;
  std::string loadingName;           // class name for setup calls during main
  ClassRecord* settingUp = nullptr;  // the class that addmess and z_add_signalmethod apply to
  ObjectInfo* compiling = nullptr;   // the object whose "dsp" is being sent

  // Records made by newobject and not yet freed.
  std::unordered_map<void*, std::unique_ptr<ObjectInfo>> objects;
};

HostState& state();

// The bookkeeping of a live record, or null for anything else.
ObjectInfo* infoOf(void* record);

// Keeps a console line and forwards it to the sink.
void postLine(std::string line);

// A bound routine as the type its binding code says it is called with.
template <typename F>
F routineAs(method routine) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(routine));
}

// Runs a call into a bundle's code, which may be C++ that lets an exception
// out. Returns false when it did, with " (what it said)" in *thrown for a
// standard exception and nothing for any other.
template <typename F>
bool callForeign(F call, std::string* thrown) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    *thrown = std::string(" (") + e.what() + ")";
  } catch (...) {
    thrown->clear();
  }
  return false;
}

}  // namespace detail
}  // namespace host
}  // namespace movra
