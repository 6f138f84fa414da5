// korvid~'s two envelopes: the position x = elapsed count / duration over
// 0 .. 100, and each envelope's value read from the table its selector picks
// at x, interpolated between two entries. Included once per instruction set
// by korvid_kernels.cpp. EnvelopesAt takes one of four paths for each vector
// of samples (checked in this order); each is one function of the lanes,
// whose one-lane instantiation serves a chunk's last samples, the chunk's
// survey and the call of one sample:
//
// | path    | applies where                                 | values from            |
// |---------|-----------------------------------------------|------------------------|
// | settled | a chunk's selectors, elapsed counts and       | the survey's, worked   |
// |         | duration all keep their bits (a note past its | out once per chunk on  |
// |         | end)                                          | one lane (known path)  |
// | linear  | a chunk with no reset, its counters in closed | counts from the first  |
// |         | form, both selectors held                     | sample, no clamp, near |
// |         |                                               | entries by broadcasts  |
// | known   | a chunk whose selectors both keep their bits  | the two tables found   |
// |         |                                               | once per chunk         |
// | picked  | everything else, and every call of one sample | a table per vector     |
// |         |                                               | where its lanes agree, |
// |         |                                               | else lane by lane      |

// Per-target include guard: toggled once per target by foreach_target.h.
#if defined(KORVID_ENVELOPES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORVID_ENVELOPES_INL_H_
#undef KORVID_ENVELOPES_INL_H_
#else
#define KORVID_ENVELOPES_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "contracts/phase_step-inl.h"
#include "contracts/same_bits-inl.h"
#include "hwy/highway.h"
#include "voices/korvid/korvid.h"
#include "voices/korvid/korvid_arithmetic.h"
#include "voices/korvid/korvid_counters-inl.h"
#include "voices/korvid/korvid_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace korvid {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The note counters of a call or chunk, and what the survey of a chunk of
// more than one sample finds: the table each selector picks, null where the
// selector's bits change within the chunk; whether the chunk is settled,
// every sample then having the envelope values ampEnvelope and
// indexEnvelope; and whether any sample of a linear chunk reaches the
// envelopes' last position (reachesEnd).
template <int kCapacity>
struct Counters : NoteCounters<kCapacity> {
  const float* ampTable;
  const float* indexTable;
  bool settled, reachesEnd;
  float ampEnvelope, indexEnvelope;
};

// The envelope table that a selector v picks: v in 0..7, compared exactly,
// picks ftbl<8 - v>; everything else, NaN included, picks ftbl0. v + 2^23
// holds in its low bits the whole number nearest v wherever v lies in 0 ..
// 2^23, and v is that number where the sum less 2^23 equals v (-0 does, and
// so does any subnormal read as zero, which picks ftbl8). Every other v, NaN
// included, leaves a number outside 0..7 or fails the comparison. Lanes
// whose selectors differ pick their tables one by one (LaneEntries), a
// vector whose lanes agree picks once: there is no lane form of this pick.
HWY_INLINE const float* TableOf(float v) {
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

// Whether every lane of v has the bits of its first lane (one lane has).
template <class D>
HWY_INLINE bool Uniform(D d, Value<D> v) {
  if constexpr (kOneLane<D>) {
    (void)d;
    return true;
  } else {
    const hn::RebindToSigned<D> di;
    return hn::AllTrue(di, hn::Eq(hn::BitCast(di, v), hn::BitCast(di, hn::Set(d, hn::GetLane(v)))));
  }
}

// Each lane's entry as its distance (offset) from the first lane's
// (first).
template <class D>
HWY_INLINE void Offsets(D /*d*/, Whole<D> entry, intptr_t& first, Ints<D>& offset) {
  const hn::RebindToSigned<D> di;
  if constexpr (kOneLane<D>) {
    first = entry;
    offset = hn::Zero(di);
  } else {
    first = hn::GetLane(entry);
    offset = hn::Sub(entry, hn::Set(di, static_cast<int32_t>(first)));
  }
}

// Whether the lanes' entries all lie within one vector from the first
// lane's. Entries first .. first + n are then all in the store, first being
// at most 99.
template <class D>
HWY_INLINE bool Near(D d, Ints<D> offset) {
  if constexpr (kOneLane<D>) {
    (void)offset;
    return true;
  } else {
    const hn::RebindToUnsigned<D> du;
    const int n = static_cast<int>(hn::Lanes(d));
    return n <= kEnvelopeStride - kEnvelopeSize + 1 &&
           hn::AllTrue(du, hn::Lt(hn::BitCast(du, offset), hn::Set(du, n)));
  }
}

// Entries e and e + 1 of one table for every lane: on one lane read
// directly; where the lanes are near, from two vectors of the table and the
// lanes picked from them; otherwise pair by pair.
template <class D>
HWY_INLINE void TableEntries(D d, const float* table, Whole<D> entry, bool near, intptr_t first,
                             Ints<D> offset, Value<D>& lo, Value<D>& hi) {
  if constexpr (kOneLane<D>) {
    lo = table[first];
    hi = table[first + 1];
  } else if (HWY_LIKELY(near)) {
    const auto rel = hn::IndicesFromVec(d, offset);
    lo = hn::TableLookupLanes(hn::LoadU(d, table + first), rel);
    hi = hn::TableLookupLanes(hn::LoadU(d, table + first + 1), rel);
  } else {
    movra::HWY_NAMESPACE::TablePairs(d, table, entry, lo, hi);
  }
}

// Entries e and e + 1 of the envelope tables that selectors sel pick, lane
// by lane.
template <class D>
HWY_INLINE void LaneEntries(D d, Value<D> sel, Whole<D> entry, Value<D>& lo, Value<D>& hi) {
  const hn::RebindToSigned<D> di;
  constexpr size_t kMax = hn::MaxLanes(D());
  HWY_ALIGN float t[kMax];
  HWY_ALIGN int32_t e[kMax];
  HWY_ALIGN float l[kMax], h[kMax];
  hn::Store(lane::Vector(d, sel), d, t);
  hn::Store(lane::Lanes(d, entry), di, e);
  for (size_t k = 0; k < hn::Lanes(d); ++k) {
    const float* p = TableOf(t[k]) + e[k];
    l[k] = p[0];
    h[k] = p[1];
  }
  lo = lane::Of(d, hn::Load(d, l));
  hi = lane::Of(d, hn::Load(d, h));
}

// Entries e and e + 1 of the tables that selectors sel pick: one table read
// as a whole where all lanes pick it, otherwise lane by lane.
template <class D>
HWY_INLINE void PickedEntries(D d, Value<D> sel, Whole<D> entry, bool near, intptr_t first,
                              Ints<D> offset, Value<D>& lo, Value<D>& hi) {
  if (HWY_LIKELY(Uniform(d, sel))) {
    TableEntries(d, TableOf(hn::GetLane(lane::Vector(d, sel))), entry, near, first, offset, lo, hi);
  } else {
    LaneEntries(d, sel, entry, lo, hi);
  }
}

// Entries 0, 1 of p where atFirst, entries 1, 2 elsewhere. p[2] lies in
// the store wherever p is at most entry 99.
template <class D>
HWY_INLINE void NeighbourEntries(D d, const float* p, hn::Mask<D> atFirst, Floats<D>& lo,
                                 Floats<D>& hi) {
  const auto e1 = hn::Set(d, p[1]);
  lo = hn::IfThenElse(atFirst, hn::Set(d, p[0]), e1);
  hi = hn::IfThenElse(atFirst, e1, hn::Set(d, p[2]));
}

// The whole part k of a position pos (-0 or in 0 .. 100) and its two
// weights. k = trunc(pos) = floor(pos): on vectors read from the bits of
// floor(pos) + 2^23 (exact), cheaper than a conversion that guards against
// overflow; on one lane by the conversion, the shortest path to the
// entries' address.
template <class D>
HWY_INLINE Whole<D> Split(D d, Value<D> pos, Value<D>& w0, Value<D>& w1) {
  const auto fl = lane::Floor(d, pos);
  w1 = lane::Sub(pos, fl);
  w0 = lane::Sub(lane::Add(fl, lane::Set(d, 1.0f)), pos);
  if constexpr (kOneLane<D>) {
    return static_cast<intptr_t>(pos);
  } else {
    const hn::RebindToSigned<D> di;
    return hn::Sub(hn::BitCast(di, hn::Add(fl, hn::Set(d, 8388608.0f))), hn::Set(di, 0x4B000000));
  }
}

// The envelope position of elapsed counts and durations, in -0 .. 100: 0
// for a negative position; a duration of 0, a negative one or NaN can give
// a position beyond 100 or NaN, both taken as 100. p * 100 has p's sign (or
// is NaN), so the position is the scaled one held to 0 .. 100 by a minimum
// and a maximum (see lane::Min). Where it is a zero its sign may differ from
// one target to another, which changes neither the whole part nor the
// weights.
template <class D>
HWY_INLINE Value<D> Position(D d, Value<D> elapsed, Value<D> duration) {
  const auto hundred = lane::Set(d, 100.0f);
  const auto scaled = lane::Mul(lane::Div(elapsed, duration), hundred);
  return lane::Max(lane::Min(scaled, hundred), lane::Set(d, 0.0f));
}

// The values ea, eb of the two envelopes at whole parts k and weights w0,
// w1, from pairs(d, entry, aLo, aHi, bLo, bHi), which reads each
// envelope's entries entry and entry + 1. Position 100 (k = 100) reads
// entry 100 alone, as the second of the pair 99, 100, so no entry beyond
// 100 takes part: where mayEnd, every lane reads the pair of k held to 99
// and a lane at 100 its second entry alone. Vectors take that form wherever
// mayEnd (a test of their lanes costs more than it saves); one lane takes
// it where its k is 100, a branch that a running note predicts.
template <class D, class Pairs>
HWY_INLINE void Interpolated(D d, Whole<D> k, Value<D> w0, Value<D> w1, bool mayEnd,
                             const Pairs& pairs, Value<D>& ea, Value<D>& eb) {
  constexpr int kLast = kEnvelopeSize - 2;
  Value<D> aLo, aHi, bLo, bHi;
  if (mayEnd && (!kOneLane<D> || HWY_UNLIKELY(lane::AnyAbove(d, k, kLast)))) {
    pairs(d, lane::AtMost(d, k, kLast), aLo, aHi, bLo, bHi);
    const auto atEnd = lane::Above(d, k, kLast);
    ea = lane::IfThenElse(atEnd, lane::Mul(w0, aHi),
                          lane::Add(lane::Mul(w0, aLo), lane::Mul(w1, aHi)));
    eb = lane::IfThenElse(atEnd, lane::Mul(w0, bHi),
                          lane::Add(lane::Mul(w0, bLo), lane::Mul(w1, bHi)));
  } else {
    pairs(d, k, aLo, aHi, bLo, bHi);
    ea = lane::Add(lane::Mul(w0, aLo), lane::Mul(w1, aHi));
    eb = lane::Add(lane::Mul(w0, bLo), lane::Mul(w1, bHi));
  }
}

// The pairs of tables a and b.
struct KnownPairs {
  const float* a;
  const float* b;
  template <class D>
  HWY_INLINE void operator()(D d, Whole<D> entry, Value<D>& aLo, Value<D>& aHi, Value<D>& bLo,
                             Value<D>& bHi) const {
    Ints<D> offset;
    intptr_t first;
    Offsets(d, entry, first, offset);
    const bool near = Near(d, offset);
    TableEntries(d, a, entry, near, first, offset, aLo, aHi);
    TableEntries(d, b, entry, near, first, offset, bLo, bHi);
  }
};

// The pairs of the tables that the selectors of samples j.. pick.
struct PickedPairs {
  const Inputs& x;
  int j;
  template <class D>
  HWY_INLINE void operator()(D d, Whole<D> entry, Value<D>& aLo, Value<D>& aHi, Value<D>& bLo,
                             Value<D>& bHi) const {
    Ints<D> offset;
    intptr_t first;
    Offsets(d, entry, first, offset);
    const bool near = Near(d, offset);
    PickedEntries(d, lane::Load(d, x.in[kAmpSelector] + j), entry, near, first, offset, aLo, aHi);
    PickedEntries(d, lane::Load(d, x.in[kIndexSelector] + j), entry, near, first, offset, bLo, bHi);
  }
};

// The pairs of tables a and b where the lanes' entries rise with the lanes
// (a linear chunk's): where every lane reads entries first, first + 1 or
// first + 1, first + 2 (durations of about 100 * (lanes - 1) samples and
// more), picked from broadcasts, cheaper than the permutes of lanes further
// apart.
struct RisingPairs : KnownPairs {
  template <class D>
  HWY_INLINE void operator()(D d, Whole<D> entry, Value<D>& aLo, Value<D>& aHi, Value<D>& bLo,
                             Value<D>& bHi) const {
    if constexpr (!kOneLane<D>) {
      const hn::RebindToSigned<D> di;
      const hn::RebindToUnsigned<D> du;
      Ints<D> offset;
      intptr_t first;
      Offsets(d, entry, first, offset);
      if (HWY_LIKELY(hn::AllTrue(du, hn::Lt(hn::BitCast(du, offset), hn::Set(du, 2))))) {
        const auto atFirst = hn::RebindMask(d, hn::Eq(offset, hn::Zero(di)));
        NeighbourEntries(d, a + first, atFirst, aLo, aHi);
        NeighbourEntries(d, b + first, atFirst, bLo, bHi);
        return;
      }
    }
    KnownPairs::operator()(d, entry, aLo, aHi, bLo, bHi);
  }
};

// The known path: the envelopes of tables a and b at elapsed counts and
// durations.
template <class D>
HWY_INLINE void KnownEnvelopes(D d, Value<D> elapsed, Value<D> duration, const float* a,
                               const float* b, Value<D>& ea, Value<D>& eb) {
  Value<D> w0, w1;
  const auto k = Split(d, Position(d, elapsed, duration), w0, w1);
  Interpolated(d, k, w0, w1, true, KnownPairs{a, b}, ea, eb);
}

// The picked path: the envelopes of samples j.. at their elapsed counts,
// from the tables their selectors pick.
template <class D>
HWY_INLINE void PickedEnvelopes(D d, const Inputs& x, int j, const float* elapsed, Value<D>& ea,
                                Value<D>& eb) {
  Value<D> w0, w1;
  const auto pos = Position(d, lane::Load(d, elapsed), lane::Load(d, x.in[kDuration] + j));
  const auto k = Split(d, pos, w0, w1);
  Interpolated(d, k, w0, w1, true, PickedPairs{x, j}, ea, eb);
}

// The linear path: the envelopes of a linear chunk's samples, step holding
// i + 1. Every elapsed count lies in 1 .. D and D is finite from 1 on, so
// the position lies in 0 .. 100 as it is, and below 100 unless reachesEnd.
template <class D, class C>
HWY_INLINE void LinearEnvelopes(D d, const C& c, Whole<D> step, Value<D>& ea, Value<D>& eb) {
  const auto elapsed = CappedCounts(d, c.e0, c.duration, step);
  const auto pos = lane::Mul(lane::Div(elapsed, lane::Set(d, c.duration)), lane::Set(d, 100.0f));
  Value<D> w0, w1;
  const auto k = Split(d, pos, w0, w1);
  Interpolated(d, k, w0, w1, c.reachesEnd, RisingPairs{{c.ampTable, c.indexTable}}, ea, eb);
}

// The chunk's tables and, where settled, its envelope values, from the
// known path on one lane. In closed form the durations all have D's bits
// and the elapsed counts rise to D and stay there, so they keep their bits
// exactly where the first is D.
template <int kCapacity>
HWY_INLINE void Survey(const Inputs& x, int start, int len, Counters<kCapacity>& c) {
  const float* duration = x.in[kDuration] + start;
  c.ampTable = c.scan.ampHeld ? TableOf(x.in[kAmpSelector][start]) : nullptr;
  c.indexTable = c.scan.indexHeld ? TableOf(x.in[kIndexSelector][start]) : nullptr;
  if (c.linear) {
    // The positions rise with the elapsed counts, so the last is the
    // largest.
    const float last = CappedCounts(OneLane(), c.e0, c.duration, len);
    c.reachesEnd = !((last / c.duration) * 100.0f < 100.0f);
  }
  const float elapsed0 = c.linear ? CappedCounts(OneLane(), c.e0, c.duration, 1) : c.elapsed[0];
  c.settled =
      c.ampTable && c.indexTable &&
      (c.closed ? movra::HWY_NAMESPACE::SameBits(elapsed0, duration[0])
                : movra::HWY_NAMESPACE::SameBitsThroughout(c.elapsed, len) && c.scan.durationHeld);
  if (!c.settled) return;
  KnownEnvelopes(OneLane(), elapsed0, duration[0], c.ampTable, c.indexTable, c.ampEnvelope,
                 c.indexEnvelope);
}

// The envelope values of samples j.. (i in the chunk, step holding i + 1),
// by the path that applies (see the table above).
template <class D, class C>
HWY_INLINE void EnvelopesAt(D d, const Inputs& x, int j, const C& c, int i, Whole<D> step,
                            Value<D>& ea, Value<D>& eb) {
  if constexpr (C::kSurveyed) {
    if (c.settled) {
      ea = lane::Set(d, c.ampEnvelope);
      eb = lane::Set(d, c.indexEnvelope);
      return;
    }
    if (c.linear) {
      LinearEnvelopes(d, c, step, ea, eb);
      return;
    }
    if (c.ampTable && c.indexTable) {
      KnownEnvelopes(d, lane::Load(d, c.elapsed + i), lane::Load(d, x.in[kDuration] + j),
                     c.ampTable, c.indexTable, ea, eb);
      return;
    }
  }
  (void)step;
  PickedEnvelopes(d, x, j, c.elapsed + i, ea, eb);
}

}  // namespace HWY_NAMESPACE
}  // namespace korvid
HWY_AFTER_NAMESPACE();

#endif  // KORVID_ENVELOPES_INL_H_
