/* A shared object that loads but exports no entry point main. */
#include "host/host_api.h"

MOVRA_EXPORT int hostile_not_an_entry_point(void) {
  return 1;
}
