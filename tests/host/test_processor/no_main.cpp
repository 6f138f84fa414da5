// A shared object that loads but has no entry point.
#include "host/host_api.h"

extern "C" MOVRA_EXPORT int movra_not_an_entry_point() {
  return 1;
}
