// Signal-chain hookup and the perform routine.
#include "hostglue/fp_mode.h"
#include "hostglue/movra_glue.h"

void movra_dsp(void* record, t_signal** sp, short*) noexcept {
  movra* x = static_cast<movra*>(record);
  if (!x->pArgs || !x->pVectors) {
    // Only an instance that movra_new refused could lack them; without them
    // the perform routine would have nothing to read.
    postRefusal("not added to the signal chain", "it has no perform arguments");
    return;
  }
  const int signals = x->nInputs + x->nOutputs;
  void** args = x->pArgs;
  args[0] = x;
  // Every connection of one compilation has the same length; a processor
  // without any signal has no length to take and gets 0.
  const t_int length = signals > 0 ? t_int(sp[0]->s_n) : 0;
  args[1] = reinterpret_cast<void*>(length);
  for (int i = 0; i < signals; ++i) args[2 + i] = sp[i]->s_vec;
  dsp_addv(movra_perform, signals + 2, args);
}

// The entries are integers that hold pointers; each is converted back to the
// pointer it holds, into the record's own array of vectors, so no entry is
// read through a pointer type.
t_int* movra_perform(t_int* w) noexcept {
  movra* x = reinterpret_cast<movra*>(w[1]);
  const int count = static_cast<int>(w[2]);
  // Denormal inputs and results count as zero from now on, on this thread;
  // the previous mode is not restored.
  fpmode::setFlushToZero();
  const int inputs = x->nInputs;
  const int signals = inputs + x->nOutputs;
  float** vectors = x->pVectors;
  for (int i = 0; i < signals; ++i) vectors[i] = reinterpret_cast<float*>(w[3 + i]);
  x->pProcessor->compute(count, vectors, vectors + inputs);
  return w + signals + 3;
}
