// What every form of korvid~'s compute shares: the list of envelope
// tables, the state stores, and the selects, minimum and envelope
// arithmetic written so that all forms store the same bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "korvid.h"

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace korvid {
namespace arithmetic {

// The nine envelope tables by index n (ftbl<n>), for every form of compute.
extern const float* const kEnvelopeTables[kEnvelopeCount];

// Writes one state value with a store of its own. The next call reads each
// value with a load of its size; stores the compiler merged into one wider
// store would not be forwarded to those loads, which would then wait until
// the whole previous call had retired.
template <class T>
inline void putState(T& member, T value) {
  *static_cast<volatile T*>(&member) = value;
}

// What carries to the next call, one value per store: the counting values
// of the two select pairs, both phase pairs, the elapsed count and the ramp.
inline void storeState(mydsp& v, int rampCounting, float elapsedCounting, float modPhase,
                       float carPhase, float elapsed, int ramp) {
  putState(v.iRampSelect[0], rampCounting);
  putState(v.fElapsedSelect[0], elapsedCounting);
  putState(v.fCarPhase[0], carPhase);
  putState(v.fCarPhase[1], carPhase);
  putState(v.fModPhase[0], modPhase);
  putState(v.fModPhase[1], modPhase);
  putState(v.fElapsed[0], elapsed);
  putState(v.fElapsed[1], elapsed);
  putState(v.iRampCount[0], ramp);
  putState(v.iRampCount[1], ramp);
}

// a < b ? a : b, as the minimum instruction gives it on x86: under
// denormals-are-zero a subnormal a that is picked comes out as zero, the
// way it was read. Spelled out so that every form of compute, whatever the
// compiler makes of a select, stores the same bits.
inline float lessOrSecond(float a, float b) {
#if defined(__x86_64__)
  return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(a), _mm_set_ss(b)));
#else
  return a < b ? a : b;
#endif
}

// c ? a : b by bit masks. Under the default trapping-math rules the
// compiler keeps a select between two computed floats as a branch, which
// stops the loop from being vectorised; both values are computed anyway.
inline float pick(bool c, float a, float b) {
  uint32_t ua, ub;
  std::memcpy(&ua, &a, sizeof ua);
  std::memcpy(&ub, &b, sizeof ub);
  const uint32_t mask = 0u - static_cast<uint32_t>(c);
  const uint32_t r = (ua & mask) | (ub & ~mask);
  float v;
  std::memcpy(&v, &r, sizeof v);
  return v;
}
inline int pick(bool c, int a, int b) {
  const int mask = -static_cast<int>(c);
  return (a & mask) | (b & ~mask);
}

// Index n of the envelope table ftbl<n> that a selector picks: v in 0..7
// compared exactly picks 8 - v; everything else, NaN included, picks 0.
// Written without branches or table reads, so that it vectorises.
inline int envelopeIndex(float v) {
  // Only a v within 0..7 is converted (-0 included); a whole number survives
  // the round trip through int unchanged.
  const float c = pick((v >= 0.0f) & (v <= 7.0f), v, -1.0f);
  const int n = static_cast<int>(c);
  return pick((static_cast<float>(n) == c) & (c >= 0.0f), 8 - n, 0);
}

// Envelope value at position x = k + w1, interpolating entries k and k+1.
// At k = 100 (w1 = 0) only the last entry is read.
inline float envelopeValue(const float* table, int k, float w0, float w1) {
  if (k >= kEnvelopeSize - 1) return w0 * table[kEnvelopeSize - 1];
  return (w0 * table[k]) + (w1 * table[k + 1]);
}

}  // namespace arithmetic
}  // namespace korvid
