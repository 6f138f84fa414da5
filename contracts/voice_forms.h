// The compiled forms of a voice's compute for one instruction set, as its
// kernel file exports them: compute picks one set at its first call; tests
// and benchmarks ask for each set the processor has.
#pragma once

#include <atomic>

namespace movra {

template <class Processor>
struct VoiceForms {
  using Compute = void (*)(Processor& voice, int count, float** inputs, float* out);
  Compute plain;    // the rule sample by sample, on one lane
  Compute chunked;  // chunk by chunk on full vectors
  Compute compute;  // plain below a few samples, else chunked
  const char* target;
};

// The compute form of the instruction set chosen at the first call, reached
// by one load and a jump: no guard of a function-local static tested on
// every call. Until the first call the pointer holds the function that
// chooses, whichever thread calls first.
template <class Processor, VoiceForms<Processor> (*kChoose)()>
class ChosenCompute {
 public:
  static void call(Processor& voice, int count, float** inputs, float* out) {
    sCompute.load(std::memory_order_relaxed)(voice, count, inputs, out);
  }

 private:
  using Compute = typename VoiceForms<Processor>::Compute;
  static void first(Processor& voice, int count, float** inputs, float* out) {
    static const VoiceForms<Processor> forms = kChoose();
    sCompute.store(forms.compute, std::memory_order_relaxed);
    forms.compute(voice, count, inputs, out);
  }
  static inline std::atomic<Compute> sCompute{&first};
};

// Writes one state value with a store of its own. The next call reads each
// value with a load of its size; stores the compiler merged into one wider
// store would not be forwarded to those loads, which would then wait until
// the whole previous call had retired.
template <class T>
inline void putState(T& member, T value) {
  *static_cast<volatile T*>(&member) = value;
}

}  // namespace movra
