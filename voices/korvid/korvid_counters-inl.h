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
#include "voices/korvid/korvid.h"
#include "voices/korvid/korvid_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace korvid {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using Inputs = movra::HWY_NAMESPACE::InputVectors;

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
HWY_INLINE Cond<D> Runs(D d, Value<D> reset) {
  return lane::Lt(lane::Abs(reset), lane::Set(d, 1.0f));
}

// The closed form's ramps and elapsed counts of the samples `step` (from 1)
// after ramp0 and e0.
template <class D>
HWY_INLINE Whole<D> CappedRamps(D d, int ramp0, Whole<D> step) {
  return lane::AtMost(d, lane::Offset(d, ramp0, step), 100);
}
template <class D>
HWY_INLINE Value<D> CappedCounts(D d, float e0, float duration, Whole<D> step) {
  const auto dv = lane::Set(d, duration);
  const auto elapsed = lane::Add(lane::Set(d, e0), lane::ToFloat(d, step));
  return lane::IfThenElse(lane::Lt(dv, elapsed), dv, elapsed);
}

// The scan of samples [from, to) of the chunk at start, lanes of
// Lanes(d) at a time.
template <class D>
HWY_INLINE Scan ScanLanes(D d, const Inputs& x, int start, int from, int to) {
  if (from == to) return Scan{true, true, true, true};
  const int n = static_cast<int>(hn::Lanes(d));
  const float* reset = x.in[kReset] + start;
  const float* duration = x.in[kDuration] + start;
  const float* amp = x.in[kAmpSelector] + start;
  const float* index = x.in[kIndexSelector] + start;
  const auto bitsAt = [&](const float* v) { return lane::BitsOf(d, lane::Load(d, v)); };
  const auto firstDuration = lane::BitsOf(d, lane::Set(d, duration[0]));
  const auto firstAmp = lane::BitsOf(d, lane::Set(d, amp[0]));
  const auto firstIndex = lane::BitsOf(d, lane::Set(d, index[0]));
  auto running = lane::True(d);
  auto differDuration = lane::NoBits(d);
  auto differAmp = lane::NoBits(d);
  auto differIndex = lane::NoBits(d);
  for (int i = from; i < to; i += n) {
    running = lane::And(running, Runs(d, lane::Load(d, reset + i)));
    differDuration = lane::Or(differDuration, lane::Xor(bitsAt(duration + i), firstDuration));
    differAmp = lane::Or(differAmp, lane::Xor(bitsAt(amp + i), firstAmp));
    differIndex = lane::Or(differIndex, lane::Xor(bitsAt(index + i), firstIndex));
  }
  return Scan{lane::AllTrue(d, running), lane::AllZero(d, differDuration),
              lane::AllZero(d, differAmp), lane::AllZero(d, differIndex)};
}

// The scan of a chunk: whole vectors, then the rest lane by lane. The
// results stay in registers (a Scan written field by field and read back
// whole would wait for the stores).
HWY_INLINE Scan ScanChunk(const Inputs& x, int start, int len) {
  const hn::ScalableTag<float> d;
  const int split = len - len % static_cast<int>(hn::Lanes(d));
  const Scan whole = ScanLanes(d, x, start, 0, split);
  const Scan rest = ScanLanes(OneLane(), x, start, split, len);
  return Scan{whole.running && rest.running, whole.durationHeld && rest.durationHeld,
              whole.ampHeld && rest.ampHeld, whole.indexHeld && rest.indexHeld};
}

// Index of the last sample of reset[from .. to) that holds the note, from -
// 1 where none does: vectors of Lanes(d) from the end, then lane by lane
// within the one that holds it, or over what is left.
template <class D>
HWY_INLINE int LastHold(D d, const float* reset, int from, int to) {
  const int n = static_cast<int>(hn::Lanes(d));
  int i = to;
  for (; i - n >= from; i -= n) {
    if (!lane::AllTrue(d, Runs(d, lane::Load(d, reset + i - n)))) break;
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
    const bool hold = !Runs(d1, reset[i]);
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
    const int n = static_cast<int>(hn::Lanes(df));
    // step holds i + 1 in every lane; built once, as Iota goes through memory.
    auto step = lane::Iota(df, first - from + 1);
    for (int i = first; i < last; i += n, step = lane::Offset(df, n, step)) {
      lane::StoreWhole(CappedRamps(df, s.ramp, step), df, c.ramp + i);
      lane::Store(CappedCounts(df, s.elapsed, d, step), df, c.elapsed + i);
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
        from < len && InClosedForm(s, duration, from, len,
                                   from == 0 ? c.scan.durationHeld
                                             : movra::HWY_NAMESPACE::SameBitsThroughout(
                                                   duration + from, len - from));
    c.closed = closed && from == 0;
    c.linear = c.closed && c.scan.ampHeld && c.scan.indexHeld;
    if (c.linear) {
      c.ramp0 = s.ramp;
      c.e0 = s.elapsed;
      c.duration = duration[0];
      s.ramp = s.rampCounting = static_cast<int>(CappedRamps(OneLane(), c.ramp0, len));
      s.elapsed = s.elapsedCounting = CappedCounts(OneLane(), c.e0, c.duration, len);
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
HWY_INLINE Whole<D> RampsAt(D d, const NoteCounters<kCapacity>& c, int i, Whole<D> step) {
  if constexpr (NoteCounters<kCapacity>::kSurveyed) {
    if (c.linear) return CappedRamps(d, c.ramp0, step);
  }
  (void)step;
  if constexpr (kOneLane<D>) {
    return c.ramp[i];
  } else {
    return hn::LoadU(hn::RebindToSigned<D>(), c.ramp + i);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace korvid
HWY_AFTER_NAMESPACE();

#endif  // KORVID_COUNTERS_INL_H_
