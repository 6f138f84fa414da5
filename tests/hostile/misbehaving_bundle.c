/* Bundles that load and register a class but then let the host down, one
 * way per build (HOSTILE_NO_RECORD, HOSTILE_NO_OUTLET, HOSTILE_NO_DSP). */
#include "host/host_api.h"

/* Through a function type without parameters: a cast that -Wextra accepts. */
#define AS_METHOD(f) ((method)(void (*)(void))(f))

static void* hostile_class;

static void* hostile_new(symbol* name, short argc, atom* argv) {
  (void)name;
  (void)argc;
  (void)argv;
#ifdef HOSTILE_NO_RECORD
  /* What a creation routine gives when it runs out of memory. */
  return 0;
#else
  void* x = newobject(hostile_class);
  z_dsp_setup(x, 1);
#ifndef HOSTILE_NO_OUTLET
  outlet_new(x, "signal");
#endif
  return x;
#endif
}

static void hostile_free(void* x) {
  z_dsp_free(x);
}

#ifndef HOSTILE_NO_DSP
static t_int* hostile_perform(t_int* w) {
  return w + 2;
}

static void* hostile_args[1];

static void hostile_dsp(void* x, t_signal** sp, short* count) {
  (void)sp;
  (void)count;
  hostile_args[0] = x;
  dsp_addv(hostile_perform, 1, hostile_args);
}
#endif

MOVRA_EXPORT int main(void) {
  setup(&hostile_class, AS_METHOD(hostile_new), AS_METHOD(hostile_free),
        (short)(sizeof(t_pxobject) + sizeof(void*)), 0, A_GIMME, 0);
#ifndef HOSTILE_NO_DSP
  addmess(AS_METHOD(hostile_dsp), "dsp", A_CANT, 0);
#endif
  z_add_signalmethod();
  return 0;
}
