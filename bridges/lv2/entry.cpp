// The bundle's one exported symbol (LV2_SYMBOL_EXPORT gives it C linkage).
#include <lv2/core/lv2.h>

#include "bridges/lv2/plugins.h"

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  switch (index) {
    case 0:
      return movra_lv2::selvanDescriptor();
    case 1:
      return movra_lv2::korvidDescriptor();
    case 2:
      return movra_lv2::selvanCvDescriptor();
    case 3:
      return movra_lv2::korvidCvDescriptor();
    default:
      return nullptr;
  }
}
