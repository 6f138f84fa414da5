// korvid~'s per-sample rule, written once as stages for the shared voice
// engine, and compiled for every instruction set Highway targets:
//   counters: reset s, ramp (0..100) and elapsed count (capped at in1)
//   position x from elapsed / in1, weights w0, w1, envelopes E(in8), E(in9)
//   A = E(in8) * in2, I = (E(in9) * (in5 - in6)) + in6, f = in3 * in4
//   modulator phase from ((in7 * f) * inv) + previous, value m
//   carrier phase from (((((m * in7) * I) + 1) * f) * inv) + previous, value c
//   out = g * (c * A), g = ramp * 0.01
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "voices/korvid/korvid_kernels.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// foreach_target.h must come first.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "contracts/same_bits-inl.h"
#include "contracts/voice_engine-inl.h"
#include "hwy/highway.h"
#include "voices/korvid/korvid.h"
#include "voices/korvid/korvid_arithmetic.h"
#include "voices/korvid/korvid_forms.h"

HWY_BEFORE_NAMESPACE();
namespace korvid {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using movra::HWY_NAMESPACE::ExactFloor;
using movra::HWY_NAMESPACE::Floats;
using movra::HWY_NAMESPACE::SameBits;
using movra::HWY_NAMESPACE::SameBitsThroughout;

struct Rule {
  using Processor = mydsp;

  // Input 10 is never read.
  using Inputs = movra::HWY_NAMESPACE::InputVectors;

  struct State {
    float modPhase, carPhase;
    int ramp, rampCounting, rampReset;
    float elapsed, elapsedCounting, elapsedReset;
  };

  // The note counters of each sample, the one serial stage besides the
  // phases, and what holds for a whole chunk, found by Count where a chunk
  // may have more than one sample (kSurveyed): the table each selector
  // picks, null where the selector's bits change within the chunk, and
  // whether the chunk is settled (both selectors, the elapsed count and the
  // duration each keep their bits), every sample then having the envelope
  // values ampEnvelope and indexEnvelope. Where the chunk is linear (no
  // reset, the counters in closed form from its first sample, both tables
  // known) the arrays are not written: sample i has the ramp
  // min(ramp0 + i + 1, 100) and the elapsed count of CappedCount, and where
  // no sample reaches the envelopes' last position (reachesEnd false) every
  // envelope is read from a pair of entries.
  template <int kCapacity>
  struct Counters {
    static constexpr bool kSurveyed = kCapacity > 1;
    HWY_ALIGN int ramp[kCapacity];
    HWY_ALIGN float elapsed[kCapacity];
    const float* ampTable;
    const float* indexTable;
    bool settled;
    float ampEnvelope, indexEnvelope;
    bool linear, reachesEnd;
    int ramp0;
    float e0, duration;
  };

  enum Term { kRatioTerm, kIndexTerm, kFreqTerm, kGainTerm, kAmpTerm, kTermCount };
  static constexpr int kTerms = kTermCount;

  static const float* Sine() { return mydsp::ftbl9; }
  static float InvRate(const mydsp& v) { return v.fInvSampleRate; }
  static State Load(const mydsp& v) {
    return {v.fModPhase[1],   v.fCarPhase[1], v.iRampCount[1],     v.iRampSelect[0],
            v.iRampSelect[1], v.fElapsed[1],  v.fElapsedSelect[0], v.fElapsedSelect[1]};
  }
  static void Store(mydsp& v, const State& s) {
    movra::putState(v.iRampSelect[0], s.rampCounting);
    movra::putState(v.fElapsedSelect[0], s.elapsedCounting);
    movra::putState(v.fCarPhase[0], s.carPhase);
    movra::putState(v.fCarPhase[1], s.carPhase);
    movra::putState(v.fModPhase[0], s.modPhase);
    movra::putState(v.fModPhase[1], s.modPhase);
    movra::putState(v.fElapsed[0], s.elapsed);
    movra::putState(v.fElapsed[1], s.elapsed);
    movra::putState(v.iRampCount[0], s.ramp);
    movra::putState(v.iRampCount[1], s.ramp);
  }

  // Ramp counter and elapsed count of samples start .. start + len - 1. The
  // reset holds the note for every value that does not truncate to 0, so the
  // pairs are only ever indexed by 0 or 1. A chunk is counted sample by
  // sample up to its last held sample and from there in closed form where
  // that is exact.
  template <int kCapacity>
  static HWY_INLINE void Count(State& s, const Inputs& x, int start, int len,
                               Counters<kCapacity>& c) {
    const float* reset = x.in[kReset] + start;
    const float* duration = x.in[kDuration] + start;
    if constexpr (Counters<kCapacity>::kSurveyed) {
      const Scan scan = ScanChunk(x, start, len);
      const int from = scan.running ? 0 : LastHold(reset, len) + 1;
      CountSerially(s, reset, duration, 0, from, c);
      const bool closed =
          from < len && InClosedForm(s, duration, from, len,
                                     from == 0 ? scan.durationHeld
                                               : SameBitsThroughout(duration + from, len - from));
      c.linear = closed && from == 0 && scan.ampHeld && scan.indexHeld;
      if (c.linear) {
        c.ramp0 = s.ramp;
        c.e0 = s.elapsed;
        c.duration = duration[0];
        s.ramp = s.rampCounting = CappedRamp(c.ramp0, len);
        s.elapsed = s.elapsedCounting = CappedCount(c.e0, c.duration, len);
        // The positions rise with the elapsed counts, so the last is the
        // largest.
        c.reachesEnd = !((s.elapsed / c.duration) * 100.0f < 100.0f);
      } else if (closed) {
        CountInClosedForm(s, duration[from], from, len, c);
      } else {
        CountSerially(s, reset, duration, from, len, c);
      }
      Survey(x, start, len, scan, closed && from == 0, c);
    } else {
      CountSerially(s, reset, duration, 0, len, c);
    }
  }

  // Whether a reset value lets the note run: it lies strictly between -1
  // and 1 (NaN holds the note), on one sample or on lanes.
  static HWY_INLINE bool Runs(float reset) { return std::fabs(reset) < 1.0f; }
  template <class D>
  static HWY_INLINE hn::Mask<D> Runs(D d, Floats<D> reset) {
    return hn::Lt(hn::Abs(reset), hn::Set(d, 1.0f));
  }

  // What one pass over a chunk's inputs finds: whether no sample holds the
  // note (running), and whether the duration and each selector keep their
  // bits throughout.
  struct Scan {
    bool running, durationHeld, ampHeld, indexHeld;
  };

  static HWY_INLINE Scan ScanChunk(const Inputs& x, int start, int len) {
    const float* reset = x.in[kReset] + start;
    const float* duration = x.in[kDuration] + start;
    const float* amp = x.in[kAmpSelector] + start;
    const float* index = x.in[kIndexSelector] + start;
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const int n = static_cast<int>(hn::Lanes(df));
    const auto bitsOf = [&](const float* v) { return hn::BitCast(di, hn::LoadU(df, v)); };
    const auto firstDuration = hn::BitCast(di, hn::Set(df, duration[0]));
    const auto firstAmp = hn::BitCast(di, hn::Set(df, amp[0]));
    const auto firstIndex = hn::BitCast(di, hn::Set(df, index[0]));
    auto running = hn::FirstN(df, static_cast<size_t>(n));
    auto differDuration = hn::Zero(di);
    auto differAmp = hn::Zero(di);
    auto differIndex = hn::Zero(di);
    int i = 0;
    for (; i + n <= len; i += n) {
      running = hn::And(running, Runs(df, hn::LoadU(df, reset + i)));
      differDuration = hn::Or(differDuration, hn::Xor(bitsOf(duration + i), firstDuration));
      differAmp = hn::Or(differAmp, hn::Xor(bitsOf(amp + i), firstAmp));
      differIndex = hn::Or(differIndex, hn::Xor(bitsOf(index + i), firstIndex));
    }
    const auto zero = hn::Zero(di);
    Scan scan{hn::AllTrue(df, running), hn::AllTrue(di, hn::Eq(differDuration, zero)),
              hn::AllTrue(di, hn::Eq(differAmp, zero)), hn::AllTrue(di, hn::Eq(differIndex, zero))};
    for (; i < len; ++i) {
      scan.running &= Runs(reset[i]);
      scan.durationHeld &= SameBits(duration[i], duration[0]);
      scan.ampHeld &= SameBits(amp[i], amp[0]);
      scan.indexHeld &= SameBits(index[i], index[0]);
    }
    return scan;
  }

  // Index of the last sample of reset[0 .. len) that holds the note, -1
  // where none does.
  static HWY_INLINE int LastHold(const float* reset, int len) {
    const hn::ScalableTag<float> df;
    const int n = static_cast<int>(hn::Lanes(df));
    int i = len;
    for (; i >= n; i -= n) {
      if (!hn::AllTrue(df, Runs(df, hn::LoadU(df, reset + i - n)))) break;
    }
    for (int k = i - 1; k >= 0; --k)
      if (!Runs(reset[k])) return k;
    return -1;
  }

  // Samples from .. to - 1, one after the other.
  template <int kCapacity>
  static HWY_INLINE void CountSerially(State& s, const float* reset, const float* duration,
                                       int from, int to, Counters<kCapacity>& c) {
    int ramp = s.ramp, rampCounting = s.rampCounting;
    float elapsed = s.elapsed, elapsedCounting = s.elapsedCounting;
    for (int i = from; i < to; ++i) {
      const bool hold = !Runs(reset[i]);
      const int next = ramp + 1;
      rampCounting = next < 101 ? next : 100;
      ramp = hold ? s.rampReset : rampCounting;
      const float nextElapsed = elapsed + 1.0f;
      elapsedCounting = duration[i] < nextElapsed ? duration[i] : nextElapsed;
      elapsed = hold ? s.elapsedReset : elapsedCounting;
      c.ramp[i] = ramp;
      c.elapsed[i] = elapsed;
    }
    s.ramp = ramp;
    s.rampCounting = rampCounting;
    s.elapsed = elapsed;
    s.elapsedCounting = elapsedCounting;
  }

  // Whether the counters of samples from .. to - 1, none of which resets,
  // are given bit for bit by a closed form (durationHeld: the durations all
  // have the first one's bits): the duration D keeps its bits and is a
  // finite number from 1 on, and e0 + 1, ..., e0 + m are all exact (e0 >= 0,
  // e0 + m exact below 2^24, m = to - from). The ramp of sample from + i is
  // then min(ramp0 + i + 1, 100) and the elapsed count D < e0 + i + 1 ? D :
  // e0 + i + 1: once cut to D the count stays D, as D < D + 1.
  static HWY_INLINE bool InClosedForm(const State& s, const float* duration, int from, int to,
                                      bool durationHeld) {
    const int m = to - from;
    const float e0 = s.elapsed;
    const float d = duration[from];
    const float last = e0 + static_cast<float>(m);
    return e0 >= 0.0f && last < 16777216.0f && d >= 1.0f && d < 3.0e38f && s.ramp <= 100 &&
           static_cast<double>(last) == static_cast<double>(e0) + static_cast<double>(m) &&
           durationHeld;
  }

  // The closed form's ramp and elapsed count of the i-th sample after
  // ramp0, e0 (i from 1).
  static HWY_INLINE int CappedRamp(int ramp0, int i) {
    const int ramp = ramp0 + i;
    return ramp < 101 ? ramp : 100;
  }
  static HWY_INLINE float CappedCount(float e0, float d, int i) {
    const float elapsed = e0 + static_cast<float>(i);
    return d < elapsed ? d : elapsed;
  }

  // The same on lanes, step holding i.
  template <class D>
  static HWY_INLINE hn::Vec<hn::RebindToSigned<D>> CappedRamps(
      D /*d*/, int ramp0, hn::Vec<hn::RebindToSigned<D>> step) {
    const hn::RebindToSigned<D> di;
    return hn::Min(hn::Add(hn::Set(di, ramp0), step), hn::Set(di, 100));
  }
  template <class D>
  static HWY_INLINE Floats<D> CappedCounts(D d, float e0, float duration,
                                           hn::Vec<hn::RebindToSigned<D>> step) {
    const auto dv = hn::Set(d, duration);
    const auto elapsed = hn::Add(hn::Set(d, e0), hn::ConvertTo(d, step));
    return hn::IfThenElse(hn::Lt(dv, elapsed), dv, elapsed);
  }

  // Writes the closed form's counters of samples from .. to - 1 (see
  // InClosedForm), d being their duration.
  template <int kCapacity>
  static HWY_INLINE void CountInClosedForm(State& s, float d, int from, int to,
                                           Counters<kCapacity>& c) {
    const int m = to - from;
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di;
    const int n = static_cast<int>(hn::Lanes(df));
    int* ramps = c.ramp + from;
    float* counts = c.elapsed + from;
    // step holds i + 1 in every lane; built once, as Iota goes through memory.
    auto step = hn::Iota(di, 1);
    int i = 0;
    for (; i + n <= m; i += n, step = hn::Add(step, hn::Set(di, n))) {
      hn::StoreU(CappedRamps(df, s.ramp, step), di, ramps + i);
      hn::StoreU(CappedCounts(df, s.elapsed, d, step), df, counts + i);
    }
    for (; i < m; ++i) {
      ramps[i] = CappedRamp(s.ramp, i + 1);
      counts[i] = CappedCount(s.elapsed, d, i + 1);
    }
    s.ramp = s.rampCounting = ramps[m - 1];
    s.elapsed = s.elapsedCounting = counts[m - 1];
  }

  // The chunk's tables and, where settled, its envelope values (see
  // Counters), from the same steps as Prepare's on one lane. In closed form
  // the durations all have D's bits and the elapsed counts rise to D and
  // stay there, so they keep their bits exactly where the first is D.
  template <int kCapacity>
  static HWY_INLINE void Survey(const Inputs& x, int start, int len, const Scan& scan, bool closed,
                                Counters<kCapacity>& c) {
    const float* amp = x.in[kAmpSelector] + start;
    const float* index = x.in[kIndexSelector] + start;
    const float* duration = x.in[kDuration] + start;
    c.ampTable = scan.ampHeld ? TableOf(amp[0]) : nullptr;
    c.indexTable = scan.indexHeld ? TableOf(index[0]) : nullptr;
    const float elapsed0 = c.linear ? CappedCount(c.e0, c.duration, 1) : c.elapsed[0];
    c.settled = c.ampTable && c.indexTable &&
                (closed ? SameBits(elapsed0, duration[0])
                        : SameBitsThroughout(c.elapsed, len) && scan.durationHeld);
    if (!c.settled) return;
    OneLaneEnvelopes(elapsed0, duration[0], c.ampTable, c.indexTable, c.ampEnvelope,
                     c.indexEnvelope);
  }

  // Index n of the envelope table ftbl<n> that selectors v pick: v in 0..7,
  // compared exactly, picks 8 - v; everything else, NaN included, picks 0.
  // -0 equals 0, so it picks ftbl8.
  template <class D>
  static HWY_INLINE hn::Vec<hn::RebindToSigned<D>> EnvelopeIndex(D d, Floats<D> v) {
    const hn::RebindToSigned<D> di;
    // Only a v within 0..7 is converted; a whole number survives the round
    // trip through int unchanged.
    const auto inRange = hn::And(hn::Ge(v, hn::Zero(d)), hn::Le(v, hn::Set(d, 7.0f)));
    const auto c = hn::IfThenElse(inRange, v, hn::Set(d, -1.0f));
    const auto n = hn::ConvertTo(di, c);
    const auto whole = hn::And(hn::Eq(hn::ConvertTo(d, n), c), hn::Ge(c, hn::Zero(d)));
    return hn::IfThenElseZero(hn::RebindMask(di, whole), hn::Sub(hn::Set(di, 8), n));
  }

  // The table that one selector v picks, as EnvelopeIndex picks it: v +
  // 2^23 holds in its low bits the whole number nearest v wherever v lies
  // in 0 .. 2^23, and v is that number where the sum less 2^23 equals v
  // (-0 does, and so does any subnormal read as zero). Every other v, NaN
  // included, leaves a number outside 0..7 or fails the comparison.
  static HWY_INLINE const float* TableOf(float v) {
    const float biased = v + 8388608.0f;
    uint32_t bits;
    std::memcpy(&bits, &biased, sizeof bits);
    const uint32_t whole = bits - 0x4B000000u;
    if (HWY_LIKELY(whole < 8u && biased - 8388608.0f == v)) {
      // Counted down from the last table: the index is whole's negation.
      const float* const* last = arithmetic::kEnvelopeTables + (kEnvelopeCount - 1);
      return last[-static_cast<intptr_t>(whole)];
    }
    return arithmetic::kEnvelopeTables[0];
  }

  // Entries e and e + 1 of the envelope tables the lanes pick, lane by lane.
  template <class D>
  static HWY_INLINE void EnvelopeEntries(D d, hn::Vec<hn::RebindToSigned<D>> table,
                                         hn::Vec<hn::RebindToSigned<D>> entry, Floats<D>& lo,
                                         Floats<D>& hi) {
    const hn::RebindToSigned<D> di;
    constexpr size_t kMax = HWY_MAX_BYTES / sizeof(float);
    HWY_ALIGN int32_t t[kMax], e[kMax];
    HWY_ALIGN float l[kMax], h[kMax];
    hn::Store(table, di, t);
    hn::Store(entry, di, e);
    for (size_t k = 0; k < hn::Lanes(d); ++k) {
      const float* p = arithmetic::kEnvelopeTables[t[k]] + e[k];
      l[k] = p[0];
      h[k] = p[1];
    }
    lo = hn::Load(d, l);
    hi = hn::Load(d, h);
  }

  // Entries e and e + 1 of one table on one lane.
  template <class D>
  static HWY_INLINE void OneLaneEntries(D d, const float* table,
                                        hn::Vec<hn::RebindToSigned<D>> entry, Floats<D>& lo,
                                        Floats<D>& hi) {
    const float* p = table + hn::GetLane(entry);
    lo = hn::Set(d, p[0]);
    hi = hn::Set(d, p[1]);
  }

  // Whether the lanes' entries all lie within one vector from the first
  // lane's (first), offset holding each lane's distance from it. Entries
  // first .. first + n are then all in the store, first being at most 99.
  template <class D>
  static HWY_INLINE bool Near(D d, hn::Vec<hn::RebindToSigned<D>> entry, int& first,
                              hn::Vec<hn::RebindToSigned<D>>& offset) {
    const hn::RebindToSigned<D> di;
    const hn::RebindToUnsigned<D> du;
    const int n = static_cast<int>(hn::Lanes(d));
    first = hn::GetLane(entry);
    offset = hn::Sub(entry, hn::Set(di, first));
    return n <= kEnvelopeStride - kEnvelopeSize + 1 &&
           hn::AllTrue(du, hn::Lt(hn::BitCast(du, offset), hn::Set(du, n)));
  }

  // Entries e and e + 1 of one table for every lane: where they are near,
  // from two vectors of the table and the lanes picked from them, otherwise
  // pair by pair.
  template <class D>
  static HWY_INLINE void TableEntries(D d, const float* table, hn::Vec<hn::RebindToSigned<D>> entry,
                                      bool near, int first, hn::Vec<hn::RebindToSigned<D>> offset,
                                      Floats<D>& lo, Floats<D>& hi) {
    if (HWY_LIKELY(near)) {
      const auto rel = hn::IndicesFromVec(d, offset);
      lo = hn::TableLookupLanes(hn::LoadU(d, table + first), rel);
      hi = hn::TableLookupLanes(hn::LoadU(d, table + first + 1), rel);
    } else {
      movra::HWY_NAMESPACE::TablePairs(d, table, entry, lo, hi);
    }
  }

  // Entries 0, 1 of p where atFirst, entries 1, 2 elsewhere. p[2] lies in
  // the store wherever p is at most entry 99.
  template <class D>
  static HWY_INLINE void NeighbourEntries(D d, const float* p, hn::Mask<D> atFirst, Floats<D>& lo,
                                          Floats<D>& hi) {
    const auto e1 = hn::Set(d, p[1]);
    lo = hn::IfThenElse(atFirst, hn::Set(d, p[0]), e1);
    hi = hn::IfThenElse(atFirst, e1, hn::Set(d, p[2]));
  }

  // Whether every lane of v has the bits of its first lane, first.
  template <class D>
  static HWY_INLINE bool Uniform(D d, Floats<D> v, float first) {
    const hn::RebindToSigned<D> di;
    return hn::AllTrue(di, hn::Eq(hn::BitCast(di, v), hn::BitCast(di, hn::Set(d, first))));
  }

  // Entries e and e + 1 of the tables that selectors sel pick (sel0 the
  // first lane's): one table read as a whole where all lanes pick it,
  // otherwise lane by lane.
  template <class D>
  static HWY_INLINE void PickedEntries(D d, Floats<D> sel, float sel0,
                                       hn::Vec<hn::RebindToSigned<D>> entry, bool near, int first,
                                       hn::Vec<hn::RebindToSigned<D>> offset, Floats<D>& lo,
                                       Floats<D>& hi) {
    if (HWY_LIKELY(Uniform(d, sel, sel0))) {
      TableEntries(d, TableOf(sel0), entry, near, first, offset, lo, hi);
    } else {
      EnvelopeEntries(d, EnvelopeIndex(d, sel), entry, lo, hi);
    }
  }

  // The envelope position of the lanes' elapsed counts and durations as
  // the first entry of the pair it reads, whether it reads the second
  // alone (atEnd), and the two weights.
  template <class D>
  static HWY_INLINE void Position(D d, Floats<D> elapsed, Floats<D> duration,
                                  hn::Vec<hn::RebindToSigned<D>>& entry, hn::Mask<D>& atEnd,
                                  Floats<D>& w0, Floats<D>& w1) {
    const auto zero = hn::Zero(d);
    const auto hundred = hn::Set(d, 100.0f);
    // Envelope position x in -0 .. 100: 0 for a negative position; a
    // duration of 0, a negative one or NaN can give a position beyond 100
    // or NaN, both taken as 100.
    const auto p = hn::Div(elapsed, duration);
    const auto scaled = hn::Mul(p, hundred);
    const auto pos = hn::IfThenElse(hn::Gt(zero, p), zero,
                                    hn::IfThenElse(hn::Le(scaled, hundred), scaled, hundred));
    EndEntry(d, Split(d, pos, w0, w1), entry, atEnd);
  }

  // The whole part of a position pos (-0 or in 0 .. 100) and its two
  // weights. k = trunc(pos) = floor(pos), read from the bits of
  // floor(pos) + 2^23 (exact), cheaper than a conversion that guards
  // against overflow.
  template <class D>
  static HWY_INLINE hn::Vec<hn::RebindToSigned<D>> Split(D d, Floats<D> pos, Floats<D>& w0,
                                                         Floats<D>& w1) {
    const hn::RebindToSigned<D> di;
    const auto fl = ExactFloor(d, pos);
    w1 = hn::Sub(pos, fl);
    w0 = hn::Sub(hn::Add(fl, hn::Set(d, 1.0f)), pos);
    return hn::Sub(hn::BitCast(di, hn::Add(fl, hn::Set(d, 8388608.0f))), hn::Set(di, 0x4B000000));
  }

  // The pair a whole part k reads: position 100 (k = 100) reads entry 100
  // alone, as the second of the pair 99, 100, so no entry beyond 100 takes
  // part.
  template <class D>
  static HWY_INLINE void EndEntry(D d, hn::Vec<hn::RebindToSigned<D>> k,
                                  hn::Vec<hn::RebindToSigned<D>>& entry, hn::Mask<D>& atEnd) {
    const hn::RebindToSigned<D> di;
    entry = hn::Min(k, hn::Set(di, kEnvelopeSize - 2));
    atEnd = hn::RebindMask(d, hn::Gt(k, hn::Set(di, kEnvelopeSize - 2)));
  }

  // Position's entry and weights where every elapsed count lies in 1 .. D
  // and D is finite from 1 on: the position then lies in 0 .. 100 as it is,
  // and below 100 unless mayEnd.
  template <class D>
  static HWY_INLINE void PositionInRange(D d, Floats<D> elapsed, Floats<D> duration, bool mayEnd,
                                         hn::Vec<hn::RebindToSigned<D>>& entry, hn::Mask<D>& atEnd,
                                         Floats<D>& w0, Floats<D>& w1) {
    const auto pos = hn::Mul(hn::Div(elapsed, duration), hn::Set(d, 100.0f));
    const auto k = Split(d, pos, w0, w1);
    if (HWY_LIKELY(!mayEnd)) {
      entry = k;
      atEnd = hn::MaskFromVec(hn::Zero(d));
    } else {
      EndEntry(d, k, entry, atEnd);
    }
  }

  // An envelope's value from its entries lo, hi at the position.
  template <class D>
  static HWY_INLINE Floats<D> Interpolate(hn::Mask<D> atEnd, Floats<D> w0, Floats<D> w1,
                                          Floats<D> lo, Floats<D> hi) {
    return hn::IfThenElse(atEnd, hn::Mul(w0, hi), hn::Add(hn::Mul(w0, lo), hn::Mul(w1, hi)));
  }

  // A sample's envelope position on scalars (see Position): the entry k
  // in 0 .. 100 and the two weights.
  static HWY_INLINE void PositionOne(float elapsed, float duration, intptr_t& k, float& w0,
                                     float& w1) {
    // p * 100 has p's sign (or is NaN), so the position is the scaled one
    // held to 0 .. 100, NaN taken as 100, by a minimum and a maximum. Where
    // it is a zero its sign is lost, which changes neither k nor the
    // weights.
    const float scaled = (elapsed / duration) * 100.0f;
    const float upTo100 = scaled < 100.0f ? scaled : 100.0f;
    const float pos = upTo100 > 0.0f ? upTo100 : 0.0f;
    const float fl = std::floor(pos);
    k = static_cast<intptr_t>(pos);
    w1 = pos - fl;
    w0 = (fl + 1.0f) - pos;
  }

  // The values of the envelopes of tables a and b at entry k on scalars:
  // position 100 reads entry 100 alone.
  static HWY_INLINE void EnvelopesOne(const float* a, const float* b, intptr_t k, float w0,
                                      float w1, float& ea, float& eb) {
    if (HWY_UNLIKELY(k > kEnvelopeSize - 2)) {
      ea = w0 * a[kEnvelopeSize - 1];
      eb = w0 * b[kEnvelopeSize - 1];
    } else {
      const float* pa = a + k;
      const float* pb = b + k;
      ea = (w0 * pa[0]) + (w1 * pa[1]);
      eb = (w0 * pb[0]) + (w1 * pb[1]);
    }
  }

  // The envelope values ea, eb of one sample from tables a and b.
  static HWY_INLINE void OneLaneEnvelopes(float elapsed, float duration, const float* a,
                                          const float* b, float& ea, float& eb) {
    intptr_t k;
    float w0, w1;
    PositionOne(elapsed, duration, k, w0, w1);
    EnvelopesOne(a, b, k, w0, w1, ea, eb);
  }

  // The envelope values of samples j.. from their elapsed counts (at
  // elapsed): read from the tables a and b where kKnown (those of the whole
  // chunk), otherwise from one table per vector where the lanes' selectors
  // keep their bits over it, or lane by lane.
  template <bool kKnown, class D>
  static HWY_INLINE void EnvelopesOf(D d, const Inputs& x, int j, const float* elapsed,
                                     const float* a, const float* b, Floats<D>& ea, Floats<D>& eb) {
    if constexpr (hn::MaxLanes(D()) == 1) {
      if constexpr (!kKnown) {
        a = TableOf(x.in[kAmpSelector][j]);
        b = TableOf(x.in[kIndexSelector][j]);
      }
      float fa, fb;
      OneLaneEnvelopes(elapsed[0], x.in[kDuration][j], a, b, fa, fb);
      ea = hn::Set(d, fa);
      eb = hn::Set(d, fb);
    } else {
      const auto e = hn::LoadU(d, elapsed);
      const auto duration = x.at(d, kDuration, j);
      hn::Vec<hn::RebindToSigned<D>> entry, offset;
      hn::Mask<D> atEnd;
      Floats<D> w0, w1, aLo, aHi, bLo, bHi;
      Position(d, e, duration, entry, atEnd, w0, w1);
      int first;
      const bool near = Near(d, entry, first, offset);
      if constexpr (kKnown) {
        TableEntries(d, a, entry, near, first, offset, aLo, aHi);
        TableEntries(d, b, entry, near, first, offset, bLo, bHi);
      } else {
        PickedEntries(d, x.at(d, kAmpSelector, j), x.in[kAmpSelector][j], entry, near, first,
                      offset, aLo, aHi);
        PickedEntries(d, x.at(d, kIndexSelector, j), x.in[kIndexSelector][j], entry, near, first,
                      offset, bLo, bHi);
      }
      ea = Interpolate<D>(atEnd, w0, w1, aLo, aHi);
      eb = Interpolate<D>(atEnd, w0, w1, bLo, bHi);
    }
  }

  // The envelope values of a linear chunk's samples j.. (i in the chunk),
  // step holding i + 1.
  template <class D, class C>
  static HWY_INLINE void LinearEnvelopes(D d, const C& counters,
                                         hn::Vec<hn::RebindToSigned<D>> step, Floats<D>& ea,
                                         Floats<D>& eb) {
    const auto duration = hn::Set(d, counters.duration);
    const auto elapsed = CappedCounts(d, counters.e0, counters.duration, step);
    hn::Vec<hn::RebindToSigned<D>> entry;
    hn::Mask<D> atEnd;
    Floats<D> w0, w1, aLo, aHi, bLo, bHi;
    PositionInRange(d, elapsed, duration, counters.reachesEnd, entry, atEnd, w0, w1);
    if constexpr (hn::MaxLanes(D()) == 1) {
      OneLaneEntries(d, counters.ampTable, entry, aLo, aHi);
      OneLaneEntries(d, counters.indexTable, entry, bLo, bHi);
    } else {
      const hn::RebindToSigned<D> di;
      const hn::RebindToUnsigned<D> du;
      hn::Vec<hn::RebindToSigned<D>> offset;
      int first;
      const bool near = Near(d, entry, first, offset);
      if (HWY_LIKELY(hn::AllTrue(du, hn::Lt(hn::BitCast(du, offset), hn::Set(du, 2))))) {
        // Every lane reads entries first, first + 1 or first + 1, first + 2
        // (durations of about 100 * (lanes - 1) samples and more):
        // picked from broadcasts, cheaper than the permutes of lanes further
        // apart.
        const auto atFirst = hn::RebindMask(d, hn::Eq(offset, hn::Zero(di)));
        NeighbourEntries(d, counters.ampTable + first, atFirst, aLo, aHi);
        NeighbourEntries(d, counters.indexTable + first, atFirst, bLo, bHi);
      } else {
        TableEntries(d, counters.ampTable, entry, near, first, offset, aLo, aHi);
        TableEntries(d, counters.indexTable, entry, near, first, offset, bLo, bHi);
      }
    }
    if (HWY_LIKELY(!counters.reachesEnd)) {
      ea = hn::Add(hn::Mul(w0, aLo), hn::Mul(w1, aHi));
      eb = hn::Add(hn::Mul(w0, bLo), hn::Mul(w1, bHi));
    } else {
      ea = Interpolate<D>(atEnd, w0, w1, aLo, aHi);
      eb = Interpolate<D>(atEnd, w0, w1, bLo, bHi);
    }
  }

  // The envelope values of samples j.. (i in the chunk): those the chunk's
  // survey found where it is settled, otherwise from the chunk's tables
  // where it has them.
  template <class D, class C>
  static HWY_INLINE void EnvelopesAt(D d, const Inputs& x, int j, const C& counters, int i,
                                     hn::Vec<hn::RebindToSigned<D>> step, Floats<D>& ea,
                                     Floats<D>& eb) {
    const float* elapsed = counters.elapsed + i;
    if constexpr (C::kSurveyed) {
      if (counters.settled) {
        ea = hn::Set(d, counters.ampEnvelope);
        eb = hn::Set(d, counters.indexEnvelope);
        return;
      }
      if (counters.linear) {
        LinearEnvelopes(d, counters, step, ea, eb);
        return;
      }
      if (counters.ampTable && counters.indexTable) {
        EnvelopesOf<true>(d, x, j, elapsed, counters.ampTable, counters.indexTable, ea, eb);
        return;
      }
    }
    (void)step;
    EnvelopesOf<false>(d, x, j, elapsed, nullptr, nullptr, ea, eb);
  }

  // The ramps of samples j.. (i in the chunk), step holding i + 1.
  template <class D, class C>
  static HWY_INLINE hn::Vec<hn::RebindToSigned<D>> RampsAt(D d, const C& counters, int i,
                                                           hn::Vec<hn::RebindToSigned<D>> step) {
    const hn::RebindToSigned<D> di;
    if constexpr (C::kSurveyed) {
      if (counters.linear) return CappedRamps(d, counters.ramp0, step);
    }
    (void)step;
    return hn::LoadU(di, counters.ramp + i);
  }

  template <class D, class C>
  static HWY_INLINE Floats<D> Prepare(D d, const Inputs& x, int j, const C& counters, int i,
                                      Floats<D> inv, float* const* terms) {
    if constexpr (!C::kSurveyed) {
      // A sample on its own: every step on scalars, no lane moves or masks.
      // The modulator's frequency (ratio * freq) first: it heads the chain
      // that every later step waits for, and the loads go out in about the
      // order written.
      const float freq = x.in[kCarrier][j] * x.in[kCarrierScale][j];
      const float ratio = x.in[kRatio][j];
      float ea, eb;
      OneLaneEnvelopes(counters.elapsed[i], x.in[kDuration][j], TableOf(x.in[kAmpSelector][j]),
                       TableOf(x.in[kIndexSelector][j]), ea, eb);
      const float low = x.in[kIndexLow][j];
      // The gain is negative exactly where the ramp is.
      const int ramp = counters.ramp[i];
      const float gain = HWY_UNLIKELY(ramp < 0) ? 0.0f : static_cast<float>(ramp) * 0.01f;
      terms[kRatioTerm][i] = ratio;
      terms[kIndexTerm][i] = (eb * (x.in[kIndexHigh][j] - low)) + low;
      terms[kFreqTerm][i] = freq;
      terms[kGainTerm][i] = gain;
      terms[kAmpTerm][i] = ea * x.in[kAmplitude][j];
      return hn::Set(d, (ratio * freq) * hn::GetLane(inv));
    }
    const hn::RebindToSigned<D> di;
    const auto zero = hn::Zero(d);
    const auto step = hn::Add(hn::Iota(di, 1), hn::Set(di, i));
    Floats<D> ea, eb;
    EnvelopesAt(d, x, j, counters, i, step, ea, eb);
    const auto low = x.at(d, kIndexLow, j);
    const auto freq = hn::Mul(x.at(d, kCarrier, j), x.at(d, kCarrierScale, j));
    const auto ratio = x.at(d, kRatio, j);
    const auto g = hn::Mul(hn::ConvertTo(d, RampsAt(d, counters, i, step)), hn::Set(d, 0.01f));
    hn::StoreU(ratio, d, terms[kRatioTerm] + i);
    hn::StoreU(hn::Add(hn::Mul(eb, hn::Sub(x.at(d, kIndexHigh, j), low)), low), d,
               terms[kIndexTerm] + i);
    hn::StoreU(freq, d, terms[kFreqTerm] + i);
    hn::StoreU(hn::IfThenElse(hn::Gt(zero, g), zero, g), d, terms[kGainTerm] + i);
    hn::StoreU(hn::Mul(ea, x.at(d, kAmplitude, j)), d, terms[kAmpTerm] + i);
    return hn::Mul(hn::Mul(ratio, freq), inv);
  }

  template <class D>
  static HWY_INLINE Floats<D> CarrierIncrement(D d, Floats<D> m, const float* const* terms, int i,
                                               Floats<D> inv) {
    if constexpr (hn::MaxLanes(D()) == 1) {
      const float mi = (hn::GetLane(m) * terms[kRatioTerm][i]) * terms[kIndexTerm][i];
      return hn::Set(d, ((mi + 1.0f) * terms[kFreqTerm][i]) * hn::GetLane(inv));
    }
    const auto mi = hn::Mul(hn::Mul(m, hn::LoadU(d, terms[kRatioTerm] + i)),
                            hn::LoadU(d, terms[kIndexTerm] + i));
    const auto fc = hn::Mul(hn::Add(mi, hn::Set(d, 1.0f)), hn::LoadU(d, terms[kFreqTerm] + i));
    return hn::Mul(fc, inv);
  }

  template <class D>
  static HWY_INLINE Floats<D> Output(D d, Floats<D> c, const float* const* terms, int i) {
    if constexpr (hn::MaxLanes(D()) == 1) {
      return hn::Set(d, terms[kGainTerm][i] * (hn::GetLane(c) * terms[kAmpTerm][i]));
    }
    return hn::Mul(hn::LoadU(d, terms[kGainTerm] + i),
                   hn::Mul(c, hn::LoadU(d, terms[kAmpTerm] + i)));
  }
};

using Engine = movra::HWY_NAMESPACE::VoiceEngine<Rule>;

void Plain(mydsp& v, int count, float** inputs, float* out) {
  Engine::Plain(v, count, inputs, out);
}
void Chunked(mydsp& v, int count, float** inputs, float* out) {
  Engine::Chunked(v, count, inputs, out);
}
void Compute(mydsp& v, int count, float** inputs, float* out) {
  Engine::Compute(v, count, inputs, out);
}
Forms FormsOfTarget() {
  return {&Plain, &Chunked, &Compute, hwy::TargetName(HWY_TARGET)};
}

}  // namespace HWY_NAMESPACE
}  // namespace korvid
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace korvid {

HWY_EXPORT(FormsOfTarget);

Forms formsOfChosenTarget() {
  return HWY_DYNAMIC_DISPATCH(FormsOfTarget)();
}

}  // namespace korvid
#endif  // HWY_ONCE
