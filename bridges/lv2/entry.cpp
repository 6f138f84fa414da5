// The bundle's one exported symbol (LV2_SYMBOL_EXPORT gives it C linkage):
// the control plugin of every voice of the list, in the list's order, then
// every voice's CV variant.
#include <lv2/core/lv2.h>

#include "bridges/lv2/generic_plugins.h"
#include "movra_voices.h"

namespace {

template <class... Voices>
const LV2_Descriptor* descriptorAt(uint32_t index, movra::VoiceList<Voices...>) {
  static const LV2_Descriptor* const all[] = {movra_lv2::controlDescriptor<Voices>()...,
                                              movra_lv2::cvDescriptor<Voices>()...};
  return index < sizeof all / sizeof all[0] ? all[index] : nullptr;
}

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return descriptorAt(index, movra::Voices{});
}
