// The host's sampling rate as a processor takes it: a whole number of
// samples per second, truncated toward zero.
#pragma once

#include <climits>
#include <cmath>

// Converting a float beyond int's range, or not a number, to int is
// undefined, so such a rate saturates instead: to the nearest end of the
// range, and not a number to 0 (which the voices take as silence).
// Global, as the glue's instance record is the global type movra.
inline int truncatedSamplingRate(double hz) {
  if (std::isnan(hz)) return 0;
  if (hz >= 2147483648.0) return INT_MAX;
  if (hz <= -2147483649.0) return INT_MIN;
  return static_cast<int>(hz);
}
