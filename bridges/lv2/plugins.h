// What the plugins share: their descriptors, and allocation that the host,
// which is C, never sees throw.
#pragma once

#include <lv2/core/lv2.h>

#include <new>
#include <utility>

namespace movra_lv2 {

inline const void* noExtension(const char*) {
  return nullptr;
}

// The descriptor of the plugin `uri` with these functions; none of the
// plugins needs deactivate or has extension data.
constexpr LV2_Descriptor describe(const char* uri,
                                  decltype(LV2_Descriptor::instantiate) instantiate,
                                  decltype(LV2_Descriptor::connect_port) connect,
                                  decltype(LV2_Descriptor::activate) activate,
                                  decltype(LV2_Descriptor::run) run,
                                  decltype(LV2_Descriptor::cleanup) cleanup) {
  return {uri, instantiate, connect, activate, run, nullptr, cleanup, noExtension};
}

// A host reinitialises an instance by deactivating and activating it: the
// voice starts over as a new instance would (phases and note state; the
// tables stay as they are).
template <class Instance>
void startOver(LV2_Handle h) {
  auto* x = static_cast<Instance*>(h);
  x->processor.instanceInit(x->processor.iSampleRate);
}

// Deletes an instance as its own type.
template <class Instance>
void deleteInstance(LV2_Handle h) {
  delete static_cast<Instance*>(h);
}

// A new T, or null when there is no memory for it or for the buffers its
// constructor allocates: no exception may reach the host, which is C.
template <class T, class... Args>
T* newOrNull(Args&&... args) noexcept {
  try {
    return new T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace movra_lv2
