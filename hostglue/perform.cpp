// Signal-chain hookup and the perform routine.
#include <cstdint>

#include "hostglue/movra_glue.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

// Denormal inputs and results count as zero from now on, on this thread.
// The previous mode is not restored: the chain keeps running in this mode.
inline void setFlushToZeroMode() {
#if defined(__x86_64__)
  // Flush-to-zero (bit 15) and denormals-are-zero (bit 6). Writing the
  // register stalls the pipeline, so an unchanged value is not written back.
  const unsigned csr = _mm_getcsr();
  if ((csr & 0x8040u) != 0x8040u) _mm_setcsr(csr | 0x8040u);
#elif defined(__aarch64__)
  uint64_t fpcr;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(fpcr));
  fpcr |= uint64_t(1) << 24;  // FZ
  __asm__ __volatile__("msr fpcr, %0" : : "r"(fpcr));
#endif
}

}  // namespace

void movra_dsp(void* record, t_signal** sp, short*) {
  movra* x = static_cast<movra*>(record);
  dsp* processor = x->pProcessor;
  const int signals = processor->getNumInputs() + processor->getNumOutputs();
  void** args = x->pArgs;
  args[0] = x;
  // Every connection of one compilation has the same length; a processor
  // without any signal has no length to take and gets 0.
  const t_int length = signals > 0 ? t_int(sp[0]->s_n) : 0;
  args[1] = reinterpret_cast<void*>(length);
  for (int i = 0; i < signals; ++i) args[2 + i] = sp[i]->s_vec;
  dsp_addv(movra_perform, signals + 2, args);
}

t_int* movra_perform(t_int* w) {
  movra* x = reinterpret_cast<movra*>(w[1]);
  const int count = static_cast<int>(w[2]);
  setFlushToZeroMode();
  dsp* processor = x->pProcessor;
  const int inputs = processor->getNumInputs();
  processor->compute(count, reinterpret_cast<float**>(w + 3),
                     reinterpret_cast<float**>(w + 3 + inputs));
  return w + processor->getNumInputs() + processor->getNumOutputs() + 3;
}
