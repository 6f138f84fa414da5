// The compiled forms of a voice's compute for one instruction set, as its
// kernel file exports them: compute picks one set at its first call; tests
// and benchmarks ask for each set the processor has.
#pragma once

namespace movra {

template <class Processor>
struct VoiceForms {
  using Compute = void (*)(Processor& voice, int count, float** inputs, float* out);
  Compute plain;    // the rule sample by sample, on one lane
  Compute chunked;  // chunk by chunk on full vectors
  Compute compute;  // plain below a few samples, else chunked
  const char* target;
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
