// Floors that equal floorf bit for bit for every float (signed zeros,
// infinities and not-a-number included) without a call into the math
// library, and the phase wrap t - floor(t) built on them for SSE lanes.
#pragma once

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#define MOVRA_X86 1
#endif

namespace movra {

// floor(t) for one float.
inline float exactFloor(float t) {
#if defined(__SSE4_1__)
  const __m128 v = _mm_set_ss(t);
  return _mm_cvtss_f32(_mm_floor_ss(v, v));
#else
  // From 2^23 on every float is a whole number, and infinities and NaN are
  // their own floor (a NaN quieted, as floorf gives it: hence the + 0);
  // below that, truncation through int is exact.
  if (!(std::fabs(t) < 8388608.0f)) return t + 0.0f;
  const float r = static_cast<float>(static_cast<int>(t));
  // Truncation rounds a negative fraction up; copysign keeps floor(-0) = -0.
  return std::copysign(r > t ? r - 1.0f : r, t);
#endif
}

#if defined(MOVRA_X86)

// Attributes of a function whose body may use the SSE4.1 rounding
// instruction although the build targets baseline x86-64: everything it
// calls is inlined into it, so the instruction reaches the whole loop.
#define MOVRA_SSE41_FUNCTION __attribute__((target("sse4.1"), flatten))
// The same for AVX2: the same lane operations in the three-operand
// encoding, which saves the register copies of the two-operand one, and
// room for eight lanes. No fused multiply-add is enabled, so every product
// and sum is still rounded on its own.
#define MOVRA_AVX2_FUNCTION __attribute__((target("avx2"), flatten))

// Whether the processor running us has SSE4.1 (rounding instructions).
// MOVRA_BASELINE_FLOOR_ONLY (set by a test build) answers no, so that the
// SSE2 forms are exercised on any processor.
inline bool cpuHasSse41() {
#if defined(MOVRA_BASELINE_FLOOR_ONLY)
  return false;
#elif defined(__SSE4_1__)
  return true;
#else
  return __builtin_cpu_supports("sse4.1");
#endif
}

// Whether the processor running us has AVX2. MOVRA_NO_AVX2 (set by a test
// build) answers no, so that the SSE4.1 forms are exercised too.
inline bool cpuHasAvx2() {
#if defined(MOVRA_BASELINE_FLOOR_ONLY) || defined(MOVRA_NO_AVX2)
  return false;
#elif defined(__AVX2__)
  return true;
#else
  return __builtin_cpu_supports("avx2");
#endif
}

// Phase wraps on SSE lanes: every lane selected by kLanes (bit k for lane
// k) of t becomes t - floor(t), with a result that is not below 1 (exactly
// 1.0, from -2^-25 <= t < 0, or NaN, from a non-finite t) stored as +0. That
// is movra::wrapPhase lane by lane; the lanes outside kLanes are wrapped
// too but not checked.
//
// Both check their result with one branch that is taken only for the rare
// lanes needing more work, so the loop-carried path of an oscillator is the
// add, the floor and the subtraction alone.

// Whether the comparison mask holds true in every lane of kLanes.
template <int kLanes>
inline bool allSet(__m128 mask) {
  const int bits = _mm_movemask_ps(mask);
  return kLanes == 0xF ? bits == 0xF : (bits & kLanes) == kLanes;
}

// SSE2: floor by truncation through int32.
struct TruncatingWrap {
  // The full rule in every lane, for any lane value.
  static inline __m128 full(__m128 t) {
    const __m128 one = _mm_set1_ps(1.0f);
    // Truncation is exact for |t| < 2^31, so e is the fraction with t's sign
    // there, in (-1, 1); out of that range (and for NaN) cvttps2dq gives
    // INT32_MIN and e falls outside (-1, 1), where the answer is +0.
    const __m128 e = _mm_sub_ps(t, _mm_cvtepi32_ps(_mm_cvttps_epi32(t)));
    const __m128 positive = _mm_and_ps(_mm_cmpgt_ps(e, _mm_setzero_ps()), _mm_cmplt_ps(e, one));
    // A negative fraction wraps to e + 1 (= t - (trunc(t) - 1), the same
    // single rounding); from e >= -2^-25 that rounds to 1.0, stored as +0.
    const __m128 negative = _mm_and_ps(_mm_cmplt_ps(e, _mm_set1_ps(-2.98023224e-8f)),
                                       _mm_cmpgt_ps(e, _mm_set1_ps(-1.0f)));
    // Zero fractions (-0 among them) and everything else give +0.
    return _mm_or_ps(_mm_and_ps(positive, e), _mm_and_ps(negative, _mm_add_ps(e, one)));
  }

  template <int kLanes>
  static inline __m128 wrap(__m128 t) {
    const __m128 e = _mm_sub_ps(t, _mm_cvtepi32_ps(_mm_cvttps_epi32(t)));
    // A fraction strictly inside (0, 1) is already the answer: the usual
    // case of an oscillator running forward.
    const __m128 inside =
        _mm_and_ps(_mm_cmpgt_ps(e, _mm_setzero_ps()), _mm_cmplt_ps(e, _mm_set1_ps(1.0f)));
    if (__builtin_expect(allSet<kLanes>(inside), 1)) return e;
    return full(t);
  }
};

// SSE4.1: floor by the rounding instruction. Callers must run only on a
// processor that has it (cpuHasSse41) and inline it into a function built
// for it (MOVRA_SSE41_FUNCTION, or an SSE4.1 build).
struct RoundingWrap {
  template <int kLanes>
  __attribute__((target("sse4.1"))) static inline __m128 wrap(__m128 t) {
    const __m128 phase = _mm_sub_ps(t, _mm_floor_ps(t));
    const __m128 below = _mm_cmplt_ps(phase, _mm_set1_ps(1.0f));
    if (__builtin_expect(allSet<kLanes>(below), 1)) return phase;
    return _mm_and_ps(phase, below);
  }

  // The full rule in every lane, without a branch.
  __attribute__((target("sse4.1"))) static inline __m128 full(__m128 t) {
    const __m128 phase = _mm_sub_ps(t, _mm_floor_ps(t));
    return _mm_and_ps(phase, _mm_cmplt_ps(phase, _mm_set1_ps(1.0f)));
  }
};

#endif  // MOVRA_X86

}  // namespace movra
