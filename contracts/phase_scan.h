// A table oscillator's phases for a whole run of known increments, four or
// eight steps at a time, and their table lookups four at a time.
//
// The phase recurrence is serial: every step adds an increment to the
// previous phase and wraps the sum, and the add, floor and subtraction take
// about nine cycles. But while the phase stays within one binade [2^e,
// 2^(e+1)), every phase is a multiple of that binade's spacing u, and
// adding an increment d to it rounds to the phase plus d rounded to a
// multiple of u. Four steps are then the phase plus a running sum of the
// rounded increments, which needs no floor and depends on the previous
// phase through one add. That is only a guess: each of the steps is
// then taken exactly as the per-sample rule says, from the guessed previous
// phase, and the guess is kept only as far as it agrees bit for bit. Where
// it first disagrees, the exact step of that lane is the true phase (its
// previous phase was confirmed), and the next guess starts from it. So every
// phase written is the rule's own, whatever the increments; the guess only
// decides how fast. It fails where a step leaves the binade or wraps, a few
// times per cycle for musical frequencies.
#pragma once

#include <climits>
#include <cstdint>

#include "contracts/exact_floor.h"

#if defined(MOVRA_X86)

namespace movra {
namespace scan {

// Entries after a run's end that the scans read (inc) or may write
// (phases, up to kPad - 1 of them).
constexpr int kPad = 8;

// Lanes moved up by one (lane 0 gets 0) and by two.
inline __m128 upOne(__m128 v) {
  return _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 4));
}
inline __m128 upTwo(__m128 v) {
  return _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(v), 8));
}

// 1.5 times the power of two of p's binade: adding and subtracting it
// rounds an increment below half that power to a multiple of p's spacing.
inline __m128 roundingConstant(__m128 p) {
  return _mm_or_ps(_mm_and_ps(p, _mm_castsi128_ps(_mm_set1_epi32(0x7F800000))),
                   _mm_castsi128_ps(_mm_set1_epi32(0x00400000)));
}

// The rule's own step from a phase known to be true: lane 0 of Wrap::full.
template <class Wrap>
inline float ruleStep(float increment, float previous) {
  return _mm_cvtss_f32(Wrap::full(_mm_add_ss(_mm_set_ss(increment), _mm_set_ss(previous))));
}

// Writes to phases[i] the phase after step i, for i from 0 to len - 1, from
// the phase start (itself a wrapped phase) and the increments inc[i]:
// t = inc[i] + previous phase, phase = t - floor(t), a result not below 1
// stored as 0 (movra::wrapPhase). inc needs kPad readable entries after
// len; phases gets up to kPad - 1 entries written after len. Returns the
// phase after step len - 1. (scanPhases8 is the same on eight lanes.)
//
// A guessed phase g is confirmed when t = inc + (the guessed previous
// phase) equals g bit for bit and g lies in [+0, 1): then floor(t) is +0 and
// the wrap gives t itself. Checked as one unsigned comparison of g's bits
// with those of 1.0, so no floor is needed while the guesses hold.
template <class Wrap>
inline __attribute__((always_inline)) float scanPhases(const float* inc, int len, float start,
                                                       float* phases) {
  const __m128i flip = _mm_set1_epi32(INT32_MIN);
  const __m128i oneFlipped = _mm_xor_si128(_mm_castps_si128(_mm_set1_ps(1.0f)), flip);
  __m128 p = _mm_set1_ps(start);
  __m128 rounding = roundingConstant(p);
  int j = 0;
  while (j < len) {
    const __m128 d = _mm_loadu_ps(inc + j);
    const __m128 r = _mm_sub_ps(_mm_add_ps(d, rounding), rounding);
    __m128 sum = _mm_add_ps(r, upOne(r));
    sum = _mm_add_ps(sum, upTwo(sum));
    const __m128 guess = _mm_add_ps(p, sum);
    _mm_storeu_ps(phases + j, guess);
    // The step of every lane from the guessed previous phase.
    const __m128 previous = _mm_move_ss(upOne(guess), p);
    const __m128i t = _mm_castps_si128(_mm_add_ps(d, previous));
    const __m128i g = _mm_castps_si128(guess);
    const __m128i inRange = _mm_cmpgt_epi32(oneFlipped, _mm_xor_si128(g, flip));
    const int confirmed =
        _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(_mm_cmpeq_epi32(t, g), inRange)));
    if (__builtin_expect(confirmed == 0xF, 1)) {
      p = _mm_shuffle_ps(guess, guess, 0xFF);
      j += 4;
    } else {
      // Lanes before the first unconfirmed one hold true phases, and so
      // does that lane's previous phase: its step, taken by the rule, is
      // the true phase from which the next guess starts.
      const int lane = __builtin_ctz(~confirmed);
      const float previous = lane == 0 ? _mm_cvtss_f32(p) : phases[j + lane - 1];
      const float phase = ruleStep<Wrap>(inc[j + lane], previous);
      phases[j + lane] = phase;
      j += lane + 1;
      p = _mm_set1_ps(phase);
      rounding = roundingConstant(p);
    }
  }
  return phases[len - 1];
}

// scanPhases on eight AVX2 lanes, for functions built for AVX2
// (MOVRA_AVX2_FUNCTION). The running sum carries the lower four lanes'
// total into the upper four, and the next guess starts from lane 7.
template <class Wrap>
__attribute__((target("avx2"))) inline float scanPhases8(const float* inc, int len, float start,
                                                         float* phases) {
  const __m256i flip = _mm256_set1_epi32(INT32_MIN);
  const __m256i oneFlipped = _mm256_xor_si256(_mm256_castps_si256(_mm256_set1_ps(1.0f)), flip);
  const __m256i previousLane = _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6);
  const __m256i lowerTotal = _mm256_setr_epi32(0, 0, 0, 0, 3, 3, 3, 3);
  const __m256i lastLane = _mm256_set1_epi32(7);
  const __m256 zero = _mm256_setzero_ps();
  const __m256 exponent = _mm256_castsi256_ps(_mm256_set1_epi32(0x7F800000));
  const __m256 half = _mm256_castsi256_ps(_mm256_set1_epi32(0x00400000));
  __m256 p = _mm256_set1_ps(start);
  __m256 rounding = _mm256_or_ps(_mm256_and_ps(p, exponent), half);
  int j = 0;
  while (j < len) {
    const __m256 d = _mm256_loadu_ps(inc + j);
    const __m256 r = _mm256_sub_ps(_mm256_add_ps(d, rounding), rounding);
    // Running sums within each half, then the lower half's total added on.
    __m256 sum =
        _mm256_add_ps(r, _mm256_castsi256_ps(_mm256_slli_si256(_mm256_castps_si256(r), 4)));
    sum = _mm256_add_ps(sum, _mm256_castsi256_ps(_mm256_slli_si256(_mm256_castps_si256(sum), 8)));
    sum =
        _mm256_add_ps(sum, _mm256_blend_ps(zero, _mm256_permutevar8x32_ps(sum, lowerTotal), 0xF0));
    const __m256 guess = _mm256_add_ps(p, sum);
    _mm256_storeu_ps(phases + j, guess);
    const __m256 previous = _mm256_blend_ps(_mm256_permutevar8x32_ps(guess, previousLane), p, 0x01);
    const __m256i t = _mm256_castps_si256(_mm256_add_ps(d, previous));
    const __m256i g = _mm256_castps_si256(guess);
    const __m256i inRange = _mm256_cmpgt_epi32(oneFlipped, _mm256_xor_si256(g, flip));
    const int confirmed = _mm256_movemask_ps(
        _mm256_castsi256_ps(_mm256_and_si256(_mm256_cmpeq_epi32(t, g), inRange)));
    if (__builtin_expect(confirmed == 0xFF, 1)) {
      p = _mm256_permutevar8x32_ps(guess, lastLane);
      j += 8;
    } else {
      const int lane = __builtin_ctz(~confirmed);
      const float previous = lane == 0 ? _mm256_cvtss_f32(p) : phases[j + lane - 1];
      const float phase = ruleStep<Wrap>(inc[j + lane], previous);
      phases[j + lane] = phase;
      j += lane + 1;
      p = _mm256_set1_ps(phase);
      rounding = _mm256_or_ps(_mm256_and_ps(p, exponent), half);
    }
  }
  return phases[len - 1];
}

// scanPhases on kLanes lanes: 4 (SSE) or 8 (AVX2, for functions built for
// it).
template <class Wrap, int kLanes>
inline __attribute__((always_inline)) float scanPhasesOn(const float* inc, int len, float start,
                                                         float* phases) {
  static_assert(kLanes == 4 || kLanes == 8, "four or eight lanes");
  if constexpr (kLanes == 8) {
    return scanPhases8<Wrap>(inc, len, start, phases);
  } else {
    return scanPhases<Wrap>(inc, len, start, phases);
  }
}

// Largest increment magnitude for which guessing pays: a guess fails a few
// times per cycle, so the failures per step grow with the increment, and
// from about 1/64 cycle per step (690 Hz at 44.1 kHz) on stepping both
// oscillators together is as fast.
constexpr float kGuessLimit = 1.0f / 64.0f;

// Whether every increment inc[0] to inc[len + kPad - 1] is within
// kGuessLimit (not-a-number is not).
inline bool suitsGuessing(const float* inc, int len) {
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 limit = _mm_set1_ps(kGuessLimit);
  __m128 outside = _mm_setzero_ps();
  for (int j = 0; j < len; j += 4) {
    const __m128 size = _mm_and_ps(_mm_loadu_ps(inc + j), magnitude);
    outside = _mm_or_ps(outside, _mm_cmpnle_ps(size, limit));
  }
  return _mm_movemask_ps(outside) == 0;
}

// movra::sineLookup of four phases in [0, 1) (never -0): x is exact and
// truncation equals floor, so k lies in 0 to 65535.
inline __m128 lookup4(const float* table, __m128 phases) {
  const __m128 x = _mm_mul_ps(phases, _mm_set1_ps(65536.0f));
  const __m128i k = _mm_cvttps_epi32(x);
  const __m128 f = _mm_sub_ps(x, _mm_cvtepi32_ps(k));
  const uint64_t k01 = static_cast<uint64_t>(_mm_cvtsi128_si64(k));
  const uint64_t k23 = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(k, k)));
  // Entries k and k + 1 of each lane with one 8-byte load.
  auto pairAt = [table](uint64_t index) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + index)));
  };
  const __m128 e01 = _mm_unpacklo_ps(pairAt(static_cast<uint32_t>(k01)), pairAt(k01 >> 32));
  const __m128 e23 = _mm_unpacklo_ps(pairAt(static_cast<uint32_t>(k23)), pairAt(k23 >> 32));
  const __m128 lo = _mm_movelh_ps(e01, e23);  // entry k of the four lanes
  const __m128 hi = _mm_movehl_ps(e23, e01);  // entry k + 1
  return _mm_add_ps(lo, _mm_mul_ps(_mm_sub_ps(hi, lo), f));
}

}  // namespace scan
}  // namespace movra

#endif  // MOVRA_X86
