/* A bundle whose main explains in a console line why it registers no class. */
#include "host/host_api.h"

MOVRA_EXPORT int main(void) {
  post("no_class~: class not registered: out of memory");
  return 1;
}
