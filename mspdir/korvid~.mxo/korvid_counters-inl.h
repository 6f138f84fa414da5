// korvid~'s note counters, the one serial stage besides the phases: per
// sample the ramp (0..100, the fade-in) and the elapsed count (capped at the
// duration), both restarting where the reset holds the note. Included once
// per instruction set by korvid_kernels.cpp.
//
// A call of one sample counts its sample alone. A chunk is counted sample by
// sample up to its last held sample and from there in closed form where that
// is exact; a chunk with no reset whose counters are in closed form
// throughout (linear) writes no arrays: each vector's counters come from the
// chunk's first values.

// Per-target include guard: toggled once per target by foreach_target.h.
#if defined(KORVID_COUNTERS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORVID_COUNTERS_INL_H_
#undef KORVID_COUNTERS_INL_H_
#else
#define KORVID_COUNTERS_INL_H_
#endif

#include <cstddef>

#include "contracts/same_bits-inl.h"
#include "contracts/voice_engine-inl.h"
#include "hwy/highway.h"
#include "korvid.h"

HWY_BEFORE_NAMESPACE();
namespace korvid {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using movra::HWY_NAMESPACE::Floats;
using Inputs = movra::HWY_NAMESPACE::InputVectors;

template <class D>
using Ints = hn::Vec<hn::RebindToSigned<D>>;

// Calls body(d, from, to) with the widest tag over the samples of
// [from, to) that fill whole vectors, then with the one-lane tag over the
// rest; body steps through its samples by Lanes(d).
template <class Body>
HWY_INLINE void WholeVectorsThenLanes(int from, int to, Body body) {
  const hn::ScalableTag<float> d;
  const int n = static_cast<int>(hn::Lanes(d));
  const int split = to - (to - from) % n;
  body(d, from, split);
  body(hn::CappedTag<float, 1>(), split, to);
}

// What carries from sample to sample; the *Reset values are those a held
// sample restarts from.
struct NoteState {
  int ramp, rampCounting, rampReset;
  float elapsed, elapsedCounting, elapsedReset;
};

// What one pass over a chunk's inputs finds: whether no sample holds the
// note (running), and whether the duration and each selector keep their
// bits throughout.
struct Scan {
  bool running, durationHeld, ampHeld, indexHeld;
};

// The counters of each sample of a call or chunk. Where a chunk may have
// more than one sample (kSurveyed) they come with its scan, whether they
// are in closed form from its first sample on (closed), and whether the
// chunk is linear: then the arrays are not written, sample i having the
// ramp CappedRamps(ramp0, i + 1) and the elapsed count CappedCounts(e0,
// duration, i + 1).
template <int kCapacity>
struct NoteCounters {
  static constexpr bool kSurveyed = kCapacity > 1;
  HWY_ALIGN int ramp[kCapacity];
  HWY_ALIGN float elapsed[kCapacity];
  Scan scan;
  bool closed, linear;
  int ramp0;
  float e0, duration;
};

// Whether reset values let the note run: they lie strictly between -1 and
// 1 (NaN holds the note). The reset holds the note for every value that does
// not truncate to 0, so the pairs of state are only ever indexed by 0 or 1.
template <class D>
HWY_INLINE hn::Mask<D> Runs(D d, Floats<D> reset) {
  return hn::Lt(hn::Abs(reset), hn::Set(d, 1.0f));
}

// The closed form's ramps and elapsed counts of the samples `step` (from 1)
// after ramp0 and e0.
template <class D>
HWY_INLINE Ints<D> CappedRamps(D /*d*/, int ramp0, Ints<D> step) {
  const hn::RebindToSigned<D> di;
  return hn::Min(hn::Add(hn::Set(di, ramp0), step), hn::Set(di, 100));
}
template <class D>
HWY_INLINE Floats<D> CappedCounts(D d, float e0, float duration, Ints<D> step) {
  const auto dv = hn::Set(d, duration);
  const auto elapsed = hn::Add(hn::Set(d, e0), hn::ConvertTo(d, step));
  return hn::IfThenElse(hn::Lt(dv, elapsed), dv, elapsed);
}

// The same for the one sample `step` after ramp0 and e0.
HWY_INLINE int CappedRamp(int ramp0, int step) {
  const hn::CappedTag<float, 1> d1;
  return hn::GetLane(CappedRamps(d1, ramp0, hn::Set(hn::RebindToSigned<decltype(d1)>(), step)));
}
HWY_INLINE float CappedCount(float e0, float duration, int step) {
  const hn::CappedTag<float, 1> d1;
  return hn::GetLane(
      CappedCounts(d1, e0, duration, hn::Set(hn::RebindToSigned<decltype(d1)>(), step)));
}

// Adds the samples [from, to) of the chunk at start to scan, lanes of
// Lanes(d) at a time.
template <class D>
HWY_INLINE void ScanLanes(D d, const Inputs& x, int start, int from, int to, Scan& scan) {
  if (from == to) return;
  const hn::RebindToSigned<D> di;
  const int n = static_cast<int>(hn::Lanes(d));
  const float* reset = x.in[kReset] + start;
  const float* duration = x.in[kDuration] + start;
  const float* amp = x.in[kAmpSelector] + start;
  const float* index = x.in[kIndexSelector] + start;
  const auto bitsOf = [&](const float* v) { return hn::BitCast(di, hn::LoadU(d, v)); };
  const auto firstDuration = hn::BitCast(di, hn::Set(d, duration[0]));
  const auto firstAmp = hn::BitCast(di, hn::Set(d, amp[0]));
  const auto firstIndex = hn::BitCast(di, hn::Set(d, index[0]));
  auto running = hn::FirstN(d, static_cast<size_t>(n));
  auto differDuration = hn::Zero(di);
  auto differAmp = hn::Zero(di);
  auto differIndex = hn::Zero(di);
  for (int i = from; i < to; i += n) {
    running = hn::And(running, Runs(d, hn::LoadU(d, reset + i)));
    differDuration = hn::Or(differDuration, hn::Xor(bitsOf(duration + i), firstDuration));
    differAmp = hn::Or(differAmp, hn::Xor(bitsOf(amp + i), firstAmp));
    differIndex = hn::Or(differIndex, hn::Xor(bitsOf(index + i), firstIndex));
  }
  const auto zero = hn::Zero(di);
  scan.running &= hn::AllTrue(d, running);
  scan.durationHeld &= hn::AllTrue(di, hn::Eq(differDuration, zero));
  scan.ampHeld &= hn::AllTrue(di, hn::Eq(differAmp, zero));
  scan.indexHeld &= hn::AllTrue(di, hn::Eq(differIndex, zero));
}

HWY_INLINE Scan ScanChunk(const Inputs& x, int start, int len) {
  Scan scan{true, true, true, true};
  WholeVectorsThenLanes(0, len, [&](auto d, int from, int to) {
    ScanLanes(d, x, start, from, to, scan);
  });
  return scan;
}

// Index of the last sample of reset[from .. to) that holds the note, from -
// 1 where none does: vectors of Lanes(d) from the end, then lane by lane
// within the one that holds it, or over what is left.
template <class D>
HWY_INLINE int LastHold(D d, const float* reset, int from, int to) {
  const int n = static_cast<int>(hn::Lanes(d));
  int i = to;
  for (; i - n >= from; i -= n) {
    if (!hn::AllTrue(d, Runs(d, hn::LoadU(d, reset + i - n)))) break;
  }
  if constexpr (hn::MaxLanes(D()) == 1) {
    return i - 1;
  } else {
    return LastHold(hn::CappedTag<float, 1>(), reset, from, i);
  }
}

// Samples from .. to - 1, one after the other.
template <int kCapacity>
HWY_INLINE void CountSerially(NoteState& s, const float* reset, const float* duration, int from,
                              int to, NoteCounters<kCapacity>& c) {
  const hn::CappedTag<float, 1> d1;
  int ramp = s.ramp, rampCounting = s.rampCounting;
  float elapsed = s.elapsed, elapsedCounting = s.elapsedCounting;
  for (int i = from; i < to; ++i) {
    const bool hold = !hn::AllTrue(d1, Runs(d1, hn::LoadU(d1, reset + i)));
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
HWY_INLINE bool InClosedForm(const NoteState& s, const float* duration, int from, int to,
                             bool durationHeld) {
  const int m = to - from;
  const float e0 = s.elapsed;
  const float d = duration[from];
  const float last = e0 + static_cast<float>(m);
  return e0 >= 0.0f && last < 16777216.0f && d >= 1.0f && d < 3.0e38f && s.ramp <= 100 &&
         static_cast<double>(last) == static_cast<double>(e0) + static_cast<double>(m) &&
         durationHeld;
}

// Writes the closed form's counters of samples from .. to - 1 (see
// InClosedForm), d being their duration.
template <int kCapacity>
HWY_INLINE void CountInClosedForm(NoteState& s, float d, int from, int to,
                                  NoteCounters<kCapacity>& c) {
  WholeVectorsThenLanes(from, to, [&](auto df, int first, int last) {
    const hn::RebindToSigned<decltype(df)> di;
    const int n = static_cast<int>(hn::Lanes(df));
    // step holds i + 1 in every lane; built once, as Iota goes through memory.
    auto step = hn::Iota(di, first - from + 1);
    for (int i = first; i < last; i += n, step = hn::Add(step, hn::Set(di, n))) {
      hn::StoreU(CappedRamps(df, s.ramp, step), di, c.ramp + i);
      hn::StoreU(CappedCounts(df, s.elapsed, d, step), df, c.elapsed + i);
    }
  });
  s.ramp = s.rampCounting = c.ramp[to - 1];
  s.elapsed = s.elapsedCounting = c.elapsed[to - 1];
}

// Ramp counter and elapsed count of samples start .. start + len - 1.
template <int kCapacity>
HWY_INLINE void CountNotes(NoteState& s, const Inputs& x, int start, int len,
                           NoteCounters<kCapacity>& c) {
  const float* reset = x.in[kReset] + start;
  const float* duration = x.in[kDuration] + start;
  if constexpr (NoteCounters<kCapacity>::kSurveyed) {
    c.scan = ScanChunk(x, start, len);
    const int from = c.scan.running ? 0 : LastHold(hn::ScalableTag<float>(), reset, 0, len) + 1;
    CountSerially(s, reset, duration, 0, from, c);
    const bool closed =
        from < len &&
        InClosedForm(s, duration, from, len,
                     from == 0 ? c.scan.durationHeld
                               : movra::HWY_NAMESPACE::SameBitsThroughout(duration + from,
                                                                          len - from));
    c.closed = closed && from == 0;
    c.linear = c.closed && c.scan.ampHeld && c.scan.indexHeld;
    if (c.linear) {
      c.ramp0 = s.ramp;
      c.e0 = s.elapsed;
      c.duration = duration[0];
      s.ramp = s.rampCounting = CappedRamp(c.ramp0, len);
      s.elapsed = s.elapsedCounting = CappedCount(c.e0, c.duration, len);
    } else if (closed) {
      CountInClosedForm(s, duration[from], from, len, c);
    } else {
      CountSerially(s, reset, duration, from, len, c);
    }
  } else {
    CountSerially(s, reset, duration, 0, len, c);
  }
}

// The ramps of samples j.. (i in the chunk), step holding i + 1.
template <class D, int kCapacity>
HWY_INLINE Ints<D> RampsAt(D d, const NoteCounters<kCapacity>& c, int i, Ints<D> step) {
  if constexpr (NoteCounters<kCapacity>::kSurveyed) {
    if (c.linear) return CappedRamps(d, c.ramp0, step);
  }
  (void)step;
  return hn::LoadU(hn::RebindToSigned<D>(), c.ramp + i);
}

}  // namespace HWY_NAMESPACE
}  // namespace korvid
HWY_AFTER_NAMESPACE();

#endif  // KORVID_COUNTERS_INL_H_
