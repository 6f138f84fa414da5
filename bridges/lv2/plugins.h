// What the plugins share: allocation that the host, which is C, never sees
// throw.
#pragma once

#include <new>
#include <utility>

namespace movra_lv2 {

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
