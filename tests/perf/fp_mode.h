// The floating-point modes a voice can run under: the default, and the
// flush-to-zero / denormals-are-zero mode the perform routine sets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

enum class FpMode { kDefault, kFlushToZero };

inline constexpr FpMode kFpModes[] = {FpMode::kDefault, FpMode::kFlushToZero};

inline std::string fpModeName(const ::testing::TestParamInfo<FpMode>& info) {
  return info.param == FpMode::kDefault ? "Default" : "FlushToZero";
}

// Sets the mode for a scope and restores the previous control word.
class ScopedFpMode {
 public:
  explicit ScopedFpMode(FpMode mode) {
#if defined(__x86_64__)
    saved_ = _mm_getcsr();
    // Bit 15 flushes subnormal results to zero, bit 6 reads subnormal
    // operands as zero.
    if (mode == FpMode::kFlushToZero) _mm_setcsr(saved_ | 0x8040u);
#else
    (void)mode;
#endif
  }
  ~ScopedFpMode() {
#if defined(__x86_64__)
    _mm_setcsr(saved_);
#endif
  }
  ScopedFpMode(const ScopedFpMode&) = delete;
  ScopedFpMode& operator=(const ScopedFpMode&) = delete;

 private:
  unsigned saved_ = 0;
};
