// korvid~'s compute on SSE lanes: a per-sample form for short calls, and
// the chunked form, in the encodings the processor has (SSE2, SSE4.1, AVX2).
#include <algorithm>
#include <cmath>

#include "contracts/oscillator_pair.h"
#include "contracts/phase_scan.h"
#include "contracts/table_oscillator.h"
#include "korvid.h"
#include "korvid_arithmetic.h"

#if defined(MOVRA_X86)

namespace korvid {

using namespace arithmetic;

namespace {

using movra::pair::kChunk;
using movra::pair::kLag;
using movra::scan::kPad;
static_assert(kLag >= kPad, "the carrier terms are padded far enough for the scan");

// The counters of one chunk without the serial loop, where that gives its
// values bit for bit: no sample resets, the ramp starts at most at 100 (so
// ramp + n cannot overflow), and e0 + 1, e0 + 2, ..., e0 + len are all exact
// (e0 >= 0 and e0 + len exact and below 2^24). The ramp of sample i is then
// min(ramp0 + i + 1, 100) and the elapsed count min(d_i, e0 + i + 1), by the
// minimum instruction of the serial loop, provided no duration cuts in
// (d_i < e0 + i + 1 nowhere) or the duration has the same bits throughout:
// once cut to D the count stays D, as min(D, D + 1) and min(D, e0 + i + 1)
// both give D. Returns false where the conditions fail; the buffers are
// then to be filled by the serial loop.
inline bool countersInClosedForm(const float* reset, const float* duration, int len, int ramp0,
                                 float e0, int* rampAt, float* elapsedAt) {
  if (len < 4 || ramp0 > 100) return false;
  const float last = e0 + static_cast<float>(len);
  if (!(e0 >= 0.0f && last < 16777216.0f &&
        static_cast<double>(last) == static_cast<double>(e0) + static_cast<double>(len)))
    return false;
  const __m128 low = _mm_set1_ps(-1.0f), high = _mm_set1_ps(1.0f);
  const __m128 base = _mm_set1_ps(e0);
  const __m128i firstDuration = _mm_castps_si128(_mm_set1_ps(duration[0]));
  const __m128i cap = _mm_set1_epi32(100);
  const __m128i ramps = _mm_set1_epi32(ramp0);
  __m128 counting = _mm_castsi128_ps(_mm_set1_epi32(-1));
  __m128 cut = _mm_setzero_ps();
  __m128i same = _mm_set1_epi32(-1);
  __m128i step = _mm_setr_epi32(1, 2, 3, 4);
  // The last group of four overlaps the one before it where len is not a
  // multiple of four (len >= 4 here); it stores the same values again.
  for (int i = 0;; i += 4) {
    if (i > len - 4) {
      step = _mm_add_epi32(step, _mm_set1_epi32(len - 4 - i));
      i = len - 4;
    }
    const __m128 r = _mm_loadu_ps(reset + i);
    const __m128 d = _mm_loadu_ps(duration + i);
    counting = _mm_and_ps(counting, _mm_and_ps(_mm_cmpgt_ps(r, low), _mm_cmplt_ps(r, high)));
    const __m128 next = _mm_add_ps(base, _mm_cvtepi32_ps(step));
    cut = _mm_or_ps(cut, _mm_cmplt_ps(d, next));
    same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_castps_si128(d), firstDuration));
    _mm_storeu_ps(elapsedAt + i, _mm_min_ps(d, next));
    const __m128i ramp = _mm_add_epi32(ramps, step);
    const __m128i over = _mm_cmpgt_epi32(ramp, cap);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rampAt + i),
                     _mm_or_si128(_mm_and_si128(over, cap), _mm_andnot_si128(over, ramp)));
    if (i == len - 4) break;
    step = _mm_add_epi32(step, _mm_set1_epi32(4));
  }
  return _mm_movemask_ps(counting) == 0xF &&
         (_mm_movemask_ps(cut) == 0 || _mm_movemask_ps(_mm_castsi128_ps(same)) == 0xF);
}

// Whether all len values have the bits of the first (len >= 1).
inline bool heldThroughout(const float* v, int len) {
  const __m128i first = _mm_castps_si128(_mm_set1_ps(v[0]));
  __m128i same = _mm_set1_epi32(-1);
  int i = 0;
  for (; i + 4 <= len; i += 4)
    same = _mm_and_si128(same, _mm_cmpeq_epi32(_mm_castps_si128(_mm_loadu_ps(v + i)), first));
  bool held = _mm_movemask_ps(_mm_castsi128_ps(same)) == 0xF;
  for (; i < len; ++i) {
    uint32_t a, b;
    std::memcpy(&a, v + i, sizeof a);
    std::memcpy(&b, v, sizeof b);
    held &= a == b;
  }
  return held;
}

// Lane 0 of mask ? a : b.
inline __m128 select(__m128 mask, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// envelopeIndex for one selector in lane 0, with the conversion of the SSE
// instruction (out-of-range values and NaN give INT32_MIN, never used).
inline int envelopeIndexOf(__m128 v) {
  const int n = _mm_cvttss_si32(v);
  const __m128 whole =
      _mm_and_ps(_mm_and_ps(_mm_cmpge_ss(v, _mm_setzero_ps()), _mm_cmple_ss(v, _mm_set_ss(7.0f))),
                 _mm_cmpeq_ss(_mm_cvtsi32_ss(_mm_setzero_ps(), n), v));
  return (_mm_movemask_ps(whole) & 1) ? 8 - n : 0;
}

// The per-sample form for short calls: the operations of computeDirect with
// the state in registers, the selections as lane masks instead of branches
// and indexed pairs, and the floor of Wrap. Everything stays in SSE
// registers but the counters and the table addresses.
template <class Wrap>
inline __attribute__((always_inline)) void computeSteps(mydsp& v, int count, float** inputs,
                                                        float* out0) {
  const float* const* envelopes = kEnvelopeTables;
  const float* in0 = inputs[0];
  const float* in1 = inputs[1];
  const float* in2 = inputs[2];
  const float* in3 = inputs[3];
  const float* in4 = inputs[4];
  const float* in5 = inputs[5];
  const float* in6 = inputs[6];
  const float* in7 = inputs[7];
  const float* in8 = inputs[8];
  const float* in9 = inputs[9];
  const float* sine = mydsp::ftbl9;
  const __m128 zero = _mm_setzero_ps();
  const __m128 one = _mm_set_ss(1.0f);
  const __m128 hundred = _mm_set_ss(100.0f);
  const __m128 sign = _mm_set_ss(-0.0f);
  const __m128 inv = _mm_set_ss(v.fInvSampleRate);
  const int rampReset = v.iRampSelect[1];
  const __m128 elapsedReset = _mm_set_ss(v.fElapsedSelect[1]);
  int ramp = v.iRampCount[1];
  int rampCounting = 0;
  __m128 elapsed = _mm_set_ss(v.fElapsed[1]);
  __m128 elapsedCounting = zero;
  __m128 modPhase = _mm_set_ss(v.fModPhase[1]);
  __m128 carPhase = _mm_set_ss(v.fCarPhase[1]);
  for (int i = 0; i < count; ++i) {
    // The reset holds the note for every value that does not truncate to 0.
    const __m128 reset = _mm_load_ss(in0 + i);
    const __m128 counting =
        _mm_and_ps(_mm_cmpgt_ss(reset, _mm_set_ss(-1.0f)), _mm_cmplt_ss(reset, one));
    const int nextRamp = ramp + 1;
    rampCounting = nextRamp < 101 ? nextRamp : 100;
    ramp = (_mm_movemask_ps(counting) & 1) ? rampCounting : rampReset;
    const __m128 duration = _mm_load_ss(in1 + i);
    elapsedCounting = _mm_min_ss(duration, _mm_add_ss(elapsed, one));
    elapsed = select(counting, elapsedCounting, elapsedReset);

    // Position x in -0 .. 100 (0 for a negative position, 100 beyond it and
    // for NaN); truncation is its floor, with the sign kept for -0.
    const __m128 p = _mm_div_ss(elapsed, duration);
    const __m128 scaled = _mm_mul_ss(p, hundred);
    const __m128 x = _mm_andnot_ps(_mm_cmplt_ss(p, zero),
                                   select(_mm_cmple_ss(scaled, hundred), scaled, hundred));
    const int k = _mm_cvttss_si32(x);
    const __m128 fl = _mm_or_ps(_mm_cvtsi32_ss(zero, k), _mm_and_ps(x, sign));
    const __m128 w1 = _mm_sub_ss(x, fl);
    const __m128 w0 = _mm_sub_ss(_mm_add_ss(fl, one), x);
    // Position 100 (k = 100) reads entry 100 alone, as the pair 99, 100.
    const int entry = k < kEnvelopeSize - 2 ? k : kEnvelopeSize - 2;
    const __m128 atEnd = _mm_cmpge_ss(x, hundred);
    const float* ta = envelopes[envelopeIndexOf(_mm_load_ss(in8 + i))] + entry;
    const float* tb = envelopes[envelopeIndexOf(_mm_load_ss(in9 + i))] + entry;
    const __m128 aLo = _mm_load_ss(ta), aHi = _mm_load_ss(ta + 1);
    const __m128 bLo = _mm_load_ss(tb), bHi = _mm_load_ss(tb + 1);
    const __m128 ea =
        select(atEnd, _mm_mul_ss(w0, aHi), _mm_add_ss(_mm_mul_ss(w0, aLo), _mm_mul_ss(w1, aHi)));
    const __m128 eb =
        select(atEnd, _mm_mul_ss(w0, bHi), _mm_add_ss(_mm_mul_ss(w0, bLo), _mm_mul_ss(w1, bHi)));
    const __m128 amp = _mm_mul_ss(ea, _mm_load_ss(in2 + i));
    const __m128 lo = _mm_load_ss(in6 + i);
    const __m128 index = _mm_add_ss(_mm_mul_ss(eb, _mm_sub_ss(_mm_load_ss(in5 + i), lo)), lo);
    const __m128 freq = _mm_mul_ss(_mm_load_ss(in3 + i), _mm_load_ss(in4 + i));
    const __m128 ratio = _mm_load_ss(in7 + i);

    const __m128 modInc = _mm_mul_ss(_mm_mul_ss(ratio, freq), inv);
    modPhase = Wrap::template wrap<1>(_mm_add_ss(modInc, modPhase));
    movra::pair::prefetchNext(sine, modPhase, modInc);
    const __m128 m = movra::pair::lookup1(sine, modPhase);
    const __m128 mi = _mm_mul_ss(_mm_mul_ss(m, ratio), index);
    const __m128 fc = _mm_mul_ss(_mm_add_ss(mi, one), freq);
    const __m128 carInc = _mm_mul_ss(fc, inv);
    carPhase = Wrap::template wrap<1>(_mm_add_ss(carInc, carPhase));
    movra::pair::prefetchNext(sine, carPhase, carInc);
    const __m128 c = movra::pair::lookup1(sine, carPhase);

    const __m128 g = _mm_mul_ss(_mm_cvtsi32_ss(zero, ramp), _mm_set_ss(0.01f));
    const __m128 gain = _mm_andnot_ps(_mm_cmplt_ss(g, zero), g);
    _mm_store_ss(out0 + i, _mm_mul_ss(gain, _mm_mul_ss(c, amp)));
  }
  storeState(v, rampCounting, _mm_cvtss_f32(elapsedCounting), _mm_cvtss_f32(modPhase),
             _mm_cvtss_f32(carPhase), _mm_cvtss_f32(elapsed), ramp);
}

// Whether guessing the carrier's phases pays (movra::scan): the carrier
// frequency ((m x ratio x index) + 1) x freq keeps the sign of freq while
// |ratio x index| < 1, since |m| <= 1, and its increment is at most
// (|ratio x index| + 1) x |freq x inv| in size. The buffers are padded to a
// multiple of four entries.
inline bool carrierSuitsGuessing(const float* ratio, const float* index, const float* freq, int len,
                                 float inv) {
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 one = _mm_set1_ps(1.0f);
  const __m128 limit = _mm_set1_ps(movra::scan::kGuessLimit);
  const __m128 invLanes = _mm_set1_ps(inv);
  __m128 unsuited = _mm_setzero_ps();
  for (int i = 0; i < len; i += 4) {
    const __m128 deviation =
        _mm_and_ps(_mm_mul_ps(_mm_load_ps(ratio + i), _mm_load_ps(index + i)), magnitude);
    const __m128 bound = _mm_and_ps(
        _mm_mul_ps(_mm_mul_ps(_mm_add_ps(deviation, one), _mm_load_ps(freq + i)), invLanes),
        magnitude);
    unsuited =
        _mm_or_ps(unsuited, _mm_or_ps(_mm_cmpnlt_ps(deviation, one), _mm_cmpnle_ps(bound, limit)));
  }
  return _mm_movemask_ps(unsuited) == 0;
}

}  // namespace

// The per-sample forms as functions of their own, so that the chunked
// form's buffers are not set up on the stack for short calls.
void mydsp::computeStepsSse2(int count, float** inputs, float* out0) {
  computeSteps<movra::TruncatingWrap>(*this, count, inputs, out0);
}
#if defined(__SSE4_1__)
void mydsp::computeStepsSse41(int count, float** inputs, float* out0) {
  computeSteps<movra::RoundingWrap>(*this, count, inputs, out0);
}
#else
MOVRA_SSE41_FUNCTION void mydsp::computeStepsSse41(int count, float** inputs, float* out0) {
  computeSteps<movra::RoundingWrap>(*this, count, inputs, out0);
}
#endif

// The voice in chunks: the note counters run first (in closed form where
// that is exact, else a short serial loop), then everything that does not depend on a phase is
// computed for the whole chunk. Then both phase recurrences: for slow oscillators whose carrier
// keeps its direction, each found for the whole chunk at once (movra::scan) on kLanes lanes,
// else the two stepped together (movra::pair::run).
template <class Wrap, int kLanes>
inline __attribute__((always_inline)) void mydsp::computePipelined(int count, float** inputs,
                                                                   float* out0) {
  const float* in0 = inputs[0];
  const float* in1 = inputs[1];
  const float* in2 = inputs[2];
  const float* in3 = inputs[3];
  const float* in4 = inputs[4];
  const float* in5 = inputs[5];
  const float* in6 = inputs[6];
  const float* in7 = inputs[7];
  const float* in8 = inputs[8];
  const float* in9 = inputs[9];
  const float* const* envelopes = kEnvelopeTables;
  const float inv = fInvSampleRate;
  const int rampReset = iRampSelect[1];
  const float elapsedReset = fElapsedSelect[1];
  int ramp = iRampCount[1];
  float elapsed = fElapsed[1];
  int rampCounting = iRampSelect[0];
  float elapsedCounting = fElapsedSelect[0];

  movra::pair::Chunk chunk;
  alignas(16) float elapsedAt[kChunk];
  alignas(16) int rampAt[kChunk];
  alignas(16) float gain[kChunk];
  alignas(16) float amp[kChunk];
  // Terms of the carrier increment, padded with zeros for the steps after
  // the chunk's last sample: ((((m x ratio) x index) + 1) x freq) x inv.
  alignas(16) float ratio[kChunk + kLag];
  alignas(16) float index[kChunk + kLag];
  alignas(16) float freq[kChunk + kLag];
  // Envelope interpolation: weights, the entry pair read (k and k + 1, with
  // k at most 99) and whether the position is 100, where only entry 100
  // counts.
  alignas(16) float w0[kChunk];
  alignas(16) float w1[kChunk];
  alignas(16) int entry[kChunk];
  alignas(16) int atEnd[kChunk];
  alignas(16) int ampTable[kChunk];
  alignas(16) int indexTable[kChunk];
  alignas(16) float ampLo[kChunk], ampHi[kChunk], indexLo[kChunk], indexHi[kChunk];
  __m128 phases = movra::pair::loadPhases(fModPhase[1], fCarPhase[1]);
  const __m128 invLane = _mm_set_ss(inv);
  const __m128 invLanes = _mm_set1_ps(inv);

  for (int start = 0; start < count; start += kChunk) {
    const int len = count - start < kChunk ? count - start : kChunk;
    // Every input of the chunk is read before any output of it is written,
    // so the output may share memory with an input.

    // The ramp counter and the elapsed count, the only other recurrences:
    // the reset picks the counting value or the reset value of each pair.
    if (countersInClosedForm(in0 + start, in1 + start, len, ramp, elapsed, rampAt, elapsedAt)) {
      ramp = rampCounting = rampAt[len - 1];
      elapsed = elapsedCounting = elapsedAt[len - 1];
    } else {
      for (int i = 0; i < len; ++i) {
        const int j = start + i;
        const float reset = in0[j];
        const bool hold = !(reset > -1.0f && reset < 1.0f);
        const int nextRamp = ramp + 1;
        rampCounting = nextRamp < 101 ? nextRamp : 100;
        ramp = hold ? rampReset : rampCounting;
        elapsedCounting = lessOrSecond(in1[j], elapsed + 1.0f);
        elapsed = hold ? elapsedReset : elapsedCounting;
        elapsedAt[i] = elapsed;
        rampAt[i] = ramp;
      }
    }

    // Gains, envelope positions and weights, frequencies and
    // the modulator's increments.
    MOVRA_INDEPENDENT_ITERATIONS
    for (int i = 0; i < len; ++i) {
      const int j = start + i;
      const float g = static_cast<float>(rampAt[i]) * 0.01f;
      gain[i] = pick(0.0f > g, 0.0f, g);
      const float p = elapsedAt[i] / in1[j];
      const float scaled = p * 100.0f;
      // 0 for a negative position; NaN and positions beyond 100 are 100.
      const float x = pick(0.0f > p, 0.0f, pick(scaled <= 100.0f, scaled, 100.0f));
      // x lies in -0 .. 100, so truncation is the floor; copysign keeps
      // floor(-0) = -0.
      const int k = static_cast<int>(x);
      const float fl = std::copysign(static_cast<float>(k), x);
      w1[i] = x - fl;
      w0[i] = (fl + 1.0f) - x;
      entry[i] = std::min(k, kEnvelopeSize - 2);
      atEnd[i] = k >= kEnvelopeSize - 1;
      const float f = in3[j] * in4[j];
      freq[i] = f;
      ratio[i] = in7[j];
      chunk.modInc[i] = (in7[j] * f) * inv;
    }

    // The entries of the tables the selectors picked: usually one table
    // each for the whole chunk.
    if (heldThroughout(in8 + start, len) && heldThroughout(in9 + start, len)) {
      const float* ta = envelopes[envelopeIndex(in8[start])];
      const float* tb = envelopes[envelopeIndex(in9[start])];
      for (int i = 0; i < len; ++i) {
        const int e = entry[i];
        ampLo[i] = ta[e];
        ampHi[i] = ta[e + 1];
        indexLo[i] = tb[e];
        indexHi[i] = tb[e + 1];
      }
    } else {
      MOVRA_INDEPENDENT_ITERATIONS
      for (int i = 0; i < len; ++i) {
        const int j = start + i;
        ampTable[i] = envelopeIndex(in8[j]);
        indexTable[i] = envelopeIndex(in9[j]);
      }
      for (int i = 0; i < len; ++i) {
        const float* ta = envelopes[ampTable[i]] + entry[i];
        const float* tb = envelopes[indexTable[i]] + entry[i];
        ampLo[i] = ta[0];
        ampHi[i] = ta[1];
        indexLo[i] = tb[0];
        indexHi[i] = tb[1];
      }
    }

    // The two envelopes; at position 100, w0 x entry 100 alone. Both forms
    // are computed for every sample, so that the choice is a vector select.
    MOVRA_INDEPENDENT_ITERATIONS
    for (int i = 0; i < len; ++i) {
      const int j = start + i;
      const float ampEnd = w0[i] * ampHi[i];
      const float ampBetween = (w0[i] * ampLo[i]) + (w1[i] * ampHi[i]);
      const float indexEnd = w0[i] * indexHi[i];
      const float indexBetween = (w0[i] * indexLo[i]) + (w1[i] * indexHi[i]);
      const float ea = pick(atEnd[i] != 0, ampEnd, ampBetween);
      const float eb = pick(atEnd[i] != 0, indexEnd, indexBetween);
      amp[i] = ea * in2[j];
      const float lo = in6[j];
      index[i] = (eb * (in5[j] - lo)) + lo;
    }
    for (int q = len; q < len + kLag; ++q) ratio[q] = index[q] = freq[q] = 0.0f;

    float* out = out0 + start;
    for (int q = len; q < len + kPad; ++q) chunk.modInc[q] = 0.0f;
    if (movra::scan::suitsGuessing(chunk.modInc, len) &&
        carrierSuitsGuessing(ratio, index, freq, len, inv)) {
      // Each oscillator's phases for the whole chunk at once (movra::scan),
      // the lookups four at a time.
      float* phase = chunk.values;
      float* carInc = chunk.modInc;  // once the modulator's phases are known
      float modPhase = movra::scan::scanPhasesOn<Wrap, kLanes>(
          chunk.modInc, len, movra::pair::modPhaseOf(phases), phase);
      for (int q = len; q < len + kPad; ++q) phase[q] = 0.0f;
      // The padding of ratio, index and freq gives increments of 0 there.
      for (int i = 0; i < len; i += 4) {
        const __m128 m = movra::scan::lookup4(ftbl9, _mm_load_ps(phase + i));
        const __m128 r = _mm_mul_ps(_mm_mul_ps(m, _mm_load_ps(ratio + i)), _mm_load_ps(index + i));
        const __m128 fc = _mm_mul_ps(_mm_add_ps(r, _mm_set1_ps(1.0f)), _mm_load_ps(freq + i));
        _mm_store_ps(carInc + i, _mm_mul_ps(fc, invLanes));
      }
      float carPhase = movra::scan::scanPhasesOn<Wrap, kLanes>(
          carInc, len, movra::pair::carPhaseOf(phases), phase);
      for (int q = len; q < len + kPad; ++q) phase[q] = 0.0f;
      int i = 0;
      for (; i + 4 <= len; i += 4) {
        const __m128 c = movra::scan::lookup4(ftbl9, _mm_load_ps(phase + i));
        _mm_storeu_ps(out + i,
                      _mm_mul_ps(_mm_loadu_ps(gain + i), _mm_mul_ps(c, _mm_loadu_ps(amp + i))));
      }
      for (; i < len; ++i) out[i] = gain[i] * (movra::sineLookup(ftbl9, phase[i]) * amp[i]);
      phases = movra::pair::loadPhases(modPhase, carPhase);
    } else {
      movra::pair::run<Wrap>(ftbl9, chunk, len, phases, [&](int i, __m128 m) {
        const __m128 r = _mm_mul_ss(_mm_mul_ss(m, _mm_load_ss(ratio + i)), _mm_load_ss(index + i));
        const __m128 fc = _mm_mul_ss(_mm_add_ss(r, _mm_set_ss(1.0f)), _mm_load_ss(freq + i));
        return _mm_mul_ss(fc, invLane);
      });
      for (int i = 0; i < len; ++i) out[i] = gain[i] * (chunk.carrier(i) * amp[i]);
    }
  }

  storeState(*this, rampCounting, elapsedCounting, movra::pair::modPhaseOf(phases),
             movra::pair::carPhaseOf(phases), elapsed, ramp);
}

// The pipelined form as functions of their own, so that its buffers of
// several kilobytes are not set up on the stack for short calls.
__attribute__((noinline)) void mydsp::computePipelinedSse2(int count, float** inputs, float* out0) {
  computePipelined<movra::TruncatingWrap, 4>(count, inputs, out0);
}
#if defined(__SSE4_1__)
__attribute__((noinline)) void mydsp::computePipelinedSse41(int count, float** inputs,
                                                            float* out0) {
  computePipelined<movra::RoundingWrap, 4>(count, inputs, out0);
}
#else
// With the SSE4.1 floor in a baseline build, chosen at run time on
// processors that have it.
MOVRA_SSE41_FUNCTION __attribute__((noinline)) void mydsp::computePipelinedSse41(int count,
                                                                                 float** inputs,
                                                                                 float* out0) {
  computePipelined<movra::RoundingWrap, 4>(count, inputs, out0);
}
#endif
MOVRA_AVX2_FUNCTION __attribute__((noinline)) void mydsp::computePipelinedAvx2(int count,
                                                                               float** inputs,
                                                                               float* out0) {
  computePipelined<movra::RoundingWrap, 8>(count, inputs, out0);
}

}  // namespace korvid

#endif  // MOVRA_X86
