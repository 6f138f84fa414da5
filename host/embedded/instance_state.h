// An instance's own state, shared by bundle.cpp (which creates instances) and
// instance.cpp. Internal to the library.
#pragma once

#include <memory>
#include <vector>

#include "host/embedded/embedded_host.h"
#include "host/embedded/host_state.h"

namespace movra {
namespace host {

struct Instance::State {
  std::shared_ptr<Bundle::State> bundle;  // keeps the bundle's code loaded
  ClassRecord* cls = nullptr;             // the class newobject made the record for
  void* record = nullptr;
  detail::ObjectInfo* info = nullptr;  // owned by the host state until freed
  std::vector<t_signal> signals;       // of the latest compile
  std::vector<t_signal*> signalPointers;
  std::vector<short> connections;
  int dspFreesAtFree = 0;  // z_dsp_free calls, kept once freed
};

}  // namespace host
}  // namespace movra
