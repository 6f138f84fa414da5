// The console line the glue leaves when it refuses a request.
#include "hostglue/movra_glue.h"
#include "hostglue/processor_binding.h"

void postRefusal(const char* what, const char* why, const char* about) {
  if (about) {
    post("%s: %s: %s %s", externalName(), what, why, about);
  } else {
    post("%s: %s: %s", externalName(), what, why);
  }
}
