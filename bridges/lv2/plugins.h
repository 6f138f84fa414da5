// The four plugin descriptors of the bundle.
#pragma once

#include <lv2/core/lv2.h>

#include <new>
#include <utility>

namespace movra_lv2 {

// The voices as they are: 11 CV inputs in inlet order, then the output.
const LV2_Descriptor* selvanCvDescriptor();
const LV2_Descriptor* korvidCvDescriptor();

// selvan with a control port per inlet.
const LV2_Descriptor* selvanDescriptor();

// korvid played from MIDI, with controls for the other inlets.
const LV2_Descriptor* korvidDescriptor();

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
