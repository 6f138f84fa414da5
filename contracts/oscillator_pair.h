// A modulator and a carrier table oscillator stepped together, for voices
// whose carrier increment depends on the modulator's value.
//
// Each phase depends on the previous sample's, so the add, floor and
// subtraction of one step bound the speed. Both oscillators share one SSE
// register, lane 0 the modulator at sample i and lane 1 the carrier at
// sample i - kLag: the carrier's increment for a sample is then known kLag
// steps before it is needed, and the lookups, the increment arithmetic and
// the stores overlap the two phase steps instead of waiting on them. Every
// operation is the one of the per-sample rule, lane by lane, so the phases
// and values are bit for bit those of movra::wrapPhase and movra::sineLookup.
#pragma once

#include <cstdint>

#include "contracts/exact_floor.h"

#if defined(MOVRA_X86)

// Placed before a loop whose iterations read the caller's vectors and write
// only the chunk's own buffers: the iterations are independent, whatever
// the compiler assumes about the caller's pointers, so it may vectorise.
// (Clang checks the pointers at run time instead, and would warn where it
// decides not to vectorise.)
#if defined(__clang__)
#define MOVRA_INDEPENDENT_ITERATIONS
#else
#define MOVRA_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#endif

namespace movra {
namespace pair {

// Steps between the modulator and the carrier. The carrier lane shares the
// register with the modulator lane, so the path from a modulator phase
// through its lookup (from the second-level cache), the carrier increment
// arithmetic and the store and reload of that increment must take less
// than kLag phase steps, or it holds up both lanes.
constexpr int kLag = 8;
// Samples per pass, so that the buffers stay small and in the first-level
// cache.
constexpr int kChunk = 256;

// The interpolated lookup of movra::sineLookup for lanes 0 and 1 at once.
// The phases lie in [0, 1) (never -0), so x is exact and truncation equals
// floor.
inline __m128 lookup2(const float* table, __m128 phases) {
  const __m128 x = _mm_mul_ps(phases, _mm_set1_ps(65536.0f));
  const __m128i k = _mm_cvttps_epi32(x);
  const __m128 f = _mm_sub_ps(x, _mm_cvtepi32_ps(k));
  const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(k));
  // Entries k and k + 1 of each lane with one 8-byte load.
  const __m128 m = _mm_castsi128_ps(
      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + static_cast<uint32_t>(both))));
  const __m128 c =
      _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + (both >> 32))));
  const __m128 lo = _mm_unpacklo_ps(m, c);  // entry k of both, then entry k + 1 of both
  const __m128 hi = _mm_movehl_ps(lo, lo);
  return _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), f));
}

// The same lookup for lane 0 alone, for stepping one sample at a time.
inline __m128 lookup1(const float* table, __m128 phase) {
  const __m128 x = _mm_mul_ss(phase, _mm_set_ss(65536.0f));
  const __m128i k = _mm_cvttps_epi32(x);
  const __m128 f = _mm_sub_ss(x, _mm_cvtepi32_ps(k));
  const float* entry = table + _mm_cvtsi128_si32(k);
  const __m128 lo = _mm_load_ss(entry);
  return _mm_add_ss(lo, _mm_mul_ss(_mm_sub_ss(_mm_load_ss(entry + 1), lo), f));
}

// Asks for the table line that the next sample's lookup will likely read,
// one increment on from phase (lane 0): stepping one sample at a time, each
// lookup would otherwise wait for the second-level cache in turn. A hint
// only; any phase and increment, NaN included, give an address inside the
// table.
inline void prefetchNext(const float* table, __m128 phase, __m128 inc) {
  const __m128 x = _mm_mul_ss(_mm_add_ss(phase, inc), _mm_set_ss(65536.0f));
  _mm_prefetch(reinterpret_cast<const char*>(table + (_mm_cvttss_si32(x) & 0xFFFF)), _MM_HINT_T0);
}

// One chunk's phase-independent increments in, carrier values out.
struct Chunk {
  // Modulator increment of sample i; the kLag entries after the chunk are
  // set to 0 by run, so the modulator stands still while the carrier
  // catches up.
  alignas(16) float modInc[kChunk + kLag];
  // Carrier increment of sample i at [i + kLag]; the first kLag are 0, so
  // the carrier stands still while the modulator runs ahead.
  alignas(16) float carInc[kChunk + 2 * kLag];
  // Both lanes' looked-up values, two floats per step: the carrier value
  // (the sine at its phase) of sample i is values[2 * (i + kLag) + 1].
  alignas(16) float values[2 * (kChunk + kLag)];

  float carrier(int i) const { return values[2 * (i + kLag) + 1]; }
};

// Advances both oscillators by len samples (1 to kChunk). phases holds the
// modulator's phase in lane 0 and the carrier's in lane 1, as loadPhases
// sets them.
// carrierIncrement(i, v) returns, in lane 0, the carrier increment of
// sample i from the modulator value in lane 0 of v; it is also called for
// i from len to len + kLag - 1, whose results are not used, so it must read
// only initialised entries there. Adding an increment of 0 to a wrapped
// phase gives the same phase back, so the standing-still lanes are exact.
template <class Wrap, class CarrierIncrement>
inline __attribute__((always_inline)) void run(const float* table, Chunk& c, int len,
                                               __m128& phases, CarrierIncrement carrierIncrement) {
  for (int q = 0; q < kLag; ++q) {
    c.carInc[q] = 0.0f;
    c.modInc[len + q] = 0.0f;
  }
  __m128 p = phases;
  const int steps = len + kLag;
  for (int i = 0; i < steps; ++i) {
    // Lanes 2 and 3 get increments of 0 and keep their 0.5.
    const __m128 inc = _mm_unpacklo_ps(_mm_load_ss(c.modInc + i), _mm_load_ss(c.carInc + i));
    p = Wrap::template wrap<0xF>(_mm_add_ps(inc, p));
    const __m128 v = lookup2(table, p);
    _mm_store_ss(c.carInc + i + kLag, carrierIncrement(i, v));
    _mm_storel_pi(reinterpret_cast<__m64*>(c.values + 2 * i), v);
  }
  phases = p;
}

// Loads and stores of the two phases around run.
// Lanes 2 and 3 hold 0.5, a phase that passes every wrap's quick check.
inline __m128 loadPhases(float modPhase, float carPhase) {
  return _mm_setr_ps(modPhase, carPhase, 0.5f, 0.5f);
}
inline float modPhaseOf(__m128 phases) {
  return _mm_cvtss_f32(phases);
}
inline float carPhaseOf(__m128 phases) {
  return _mm_cvtss_f32(_mm_shuffle_ps(phases, phases, 1));
}

}  // namespace pair
}  // namespace movra

#endif  // MOVRA_X86
