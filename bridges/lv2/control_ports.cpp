/*
 * Fits one raw control value to its port's range.
 */
#include "bridges/lv2/control_ports.h"

#include <cmath>

namespace movra_lv2 {

float controlValue(const PortInfo& port, float raw) {
  // Comparisons with NaN are false, so the clamp would let it through.
  if (std::isnan(raw)) return port.defaultValue;
  float v = raw < port.minimum ? port.minimum : (raw > port.maximum ? port.maximum : raw);
  if (port.integer) v = std::floor(v + 0.5f);
  return v;
}

}  // namespace movra_lv2
