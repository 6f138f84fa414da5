// The floating-point control register: flush-to-zero and denormals-are-zero.
// The perform routine sets these bits and leaves them set; the bridges that
// call a voice straight from another host's thread set them for the call
// only; tests and tools save and restore the whole register around a run. One place for every
// architecture we build for: MXCSR on x86 (64- and 32-bit, SSE arithmetic),
// FPCR on 64-bit ARM.
#pragma once

#include <cstdint>

// A namespace of its own: the glue's instance record is the global type
// `movra`, which a namespace of that name would clash with.
namespace fpmode {

#if defined(__SSE__)
// Bit 15 flushes subnormal results to zero, bit 6 reads subnormal operands
// as zero.
inline constexpr uint64_t kFlushBits = 0x8040;
inline uint64_t read() {
  uint32_t v;
  __asm__ __volatile__("stmxcsr %0" : "=m"(v));
  return v;
}
inline void write(uint64_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  __asm__ __volatile__("ldmxcsr %0" : : "m"(v));
}
#elif defined(__aarch64__)
// FZ (bit 24) flushes subnormal operands and results to zero.
inline constexpr uint64_t kFlushBits = uint64_t(1) << 24;
inline uint64_t read() {
  uint64_t v;
  __asm__ __volatile__("mrs %0, fpcr" : "=r"(v));
  return v;
}
inline void write(uint64_t value) {
  __asm__ __volatile__("msr fpcr, %0" : : "r"(value));
}
#else
#error "no floating-point control register known for this architecture"
#endif

// Sets the flush bits, keeping every other bit. Writing the register stalls
// the pipeline, so an unchanged value is not written back.
inline void setFlushToZero() {
  const uint64_t v = read();
  if ((v & kFlushBits) != kFlushBits) write(v | kFlushBits);
}

inline bool flushToZeroSet() {
  return (read() & kFlushBits) == kFlushBits;
}

// Saves the register for a scope, optionally sets the flush bits, and
// restores the saved value at the end.
class Scoped {
 public:
  explicit Scoped(bool flush = false) : saved_(read()) {
    if (flush) setFlushToZero();
  }
  ~Scoped() { write(saved_); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;

 private:
  uint64_t saved_;
};

// For one call into a voice on a host's thread: the flush bits set for the
// call, and the host's own mode back when it returns. Where the host already
// flushes (scsynth sets both bits on its audio thread) nothing is written.
class FlushedCall {
 public:
  FlushedCall() : saved_(read()), set_((saved_ & kFlushBits) != kFlushBits) {
    if (set_) write(saved_ | kFlushBits);
  }
  ~FlushedCall() {
    if (set_) write(saved_);
  }
  FlushedCall(const FlushedCall&) = delete;
  FlushedCall& operator=(const FlushedCall&) = delete;

 private:
  uint64_t saved_;
  bool set_;
};

}  // namespace fpmode
