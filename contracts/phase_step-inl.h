// The table oscillator's step on lanes: the exact floor, the phase wrap and
// the interpolated sine lookup, the same rule for one lane or many. Included
// once per instruction set by the voices' kernel files (Highway's
// foreach_target), so every target gets its own copy.
//
// Every operation rounds once, in the rule's order; nothing here is fused.

// Per-target include guard: toggled once per target by foreach_target.h.
#if defined(MOVRA_PHASE_STEP_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MOVRA_PHASE_STEP_INL_H_
#undef MOVRA_PHASE_STEP_INL_H_
#else
#define MOVRA_PHASE_STEP_INL_H_
#endif

#include <cmath>
#include <cstdint>
#include <cstring>

#include "contracts/sine_table.h"
#include "hwy/cache_control.h"
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace movra {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class D>
using Floats = hn::Vec<D>;

// floor(v) lane by lane, equal to floorf for every float. Highway's
// emulated floors (the SSSE3 one through int32, the portable ones through
// the bits) give +0 for -0; a floor always has its operand's sign, so the
// sign is put back there.
template <class D>
HWY_INLINE Floats<D> ExactFloor(D /*d*/, Floats<D> v) {
#if HWY_TARGET == HWY_SSSE3 || HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR
  return hn::CopySign(hn::Floor(v), v);
#else
  return hn::Floor(v);
#endif
}

// t - floor(t). The two results that leave [0, 1) -- exactly 1.0 (from a t
// just below zero) and not-a-number (from non-finite input) -- become +0, so
// the lookup stays in the table and the oscillator recovers on the next
// finite increment.
template <class D>
HWY_INLINE Floats<D> WrapPhase(D d, Floats<D> t) {
  const Floats<D> phase = hn::Sub(t, ExactFloor(d, t));
  return hn::IfThenElseZero(hn::Lt(phase, hn::Set(d, 1.0f)), phase);
}

#if HWY_TARGET != HWY_SCALAR && !HWY_HAVE_SCALABLE
// Entries k and k + 1 of the table for the lanes of a vector of four lanes
// or more, entry k of lane l being table[index[l]]: each pair is one 8-byte
// load, two pairs are joined into a 128-bit block and two blocks split into
// four entries k and four entries k + 1. Wider vectors are put together from
// halves, so no lane crosses a 128-bit block in the split (splitting whole
// 256-bit vectors costs a cross-block permute more and measures slower).
template <class D>
HWY_INLINE void PairBlocks(D d, const float* table, const int32_t* index, Floats<D>& lo,
                           Floats<D>& hi) {
  if constexpr (hn::MaxLanes(D()) > 4) {
    const hn::Half<D> dh;
    Floats<decltype(dh)> lo0, hi0, lo1, hi1;
    PairBlocks(dh, table, index, lo0, hi0);
    PairBlocks(dh, table, index + hn::Lanes(dh), lo1, hi1);
    lo = hn::Combine(d, lo1, lo0);
    hi = hn::Combine(d, hi1, hi0);
  } else {
    const hn::Half<D> d2;
    const Floats<D> p01 =
        hn::Combine(d, hn::LoadU(d2, table + index[1]), hn::LoadU(d2, table + index[0]));
    const Floats<D> p23 =
        hn::Combine(d, hn::LoadU(d2, table + index[3]), hn::LoadU(d2, table + index[2]));
    lo = hn::ConcatEven(d, p23, p01);
    hi = hn::ConcatOdd(d, p23, p01);
  }
}
#endif

// Entries k and k + 1 of the table for every lane (more than one). Gathers
// measure slower than one 8-byte load of the pair per lane. Much of the
// lookups' time goes into taking the indices out of the vector, so on
// fixed-width vectors they come out two at a time, as 64-bit lanes (which
// compilers turn into one move to an integer register each: half the moves
// of one per index, and reading them back from memory measures slower
// still), split by integer shifts: index 2j is the low half of lane j.
template <class D>
HWY_INLINE void TablePairs(D d, const float* table, hn::Vec<hn::RebindToSigned<D>> k, Floats<D>& lo,
                           Floats<D>& hi) {
  constexpr size_t kMax = hn::MaxLanes(D());
  HWY_ALIGN int32_t index[kMax];
#if HWY_TARGET != HWY_SCALAR && !HWY_HAVE_SCALABLE
  if constexpr (kMax >= 4) {
    const hn::Repartition<int64_t, D> d64;
    HWY_ALIGN int64_t twos[kMax / 2];
    hn::Store(hn::BitCast(d64, k), d64, twos);
    for (size_t j = 0; j < kMax / 2; ++j) {
      index[2 * j] = static_cast<int32_t>(twos[j]);
      index[2 * j + 1] = static_cast<int32_t>(twos[j] >> 32);
    }
    PairBlocks(d, table, index, lo, hi);
    return;
  }
#endif
  const hn::RebindToSigned<D> di;
  HWY_ALIGN float pairs[2 * kMax];
  hn::Store(k, di, index);
  for (size_t l = 0; l < hn::Lanes(d); ++l) std::memcpy(pairs + 2 * l, table + index[l], 8);
  hn::LoadInterleaved2(d, pairs, lo, hi);
}

// Interpolated lookup at phases in [0, 1): x = phase * 65536 (exact),
// k = trunc(x), f = x - floor(x), value = entry k + ((entry k+1 - entry k)
// * f). k lies in 0..65535, so entry k + 1 is at most the guard entry.
template <class D>
HWY_INLINE Floats<D> SineLookup(D d, const float* table, Floats<D> phase) {
  const Floats<D> x = hn::Mul(phase, hn::Set(d, 65536.0f));
  const Floats<D> whole = ExactFloor(d, x);
  const Floats<D> f = hn::Sub(x, whole);
  Floats<D> lo, hi;
  if constexpr (hn::MaxLanes(D()) == 1) {
    // One lane: the scalar conversion is the shortest path to the address
    // (x lies in [0, 65536), so it cannot overflow).
    const float* pair = table + static_cast<int32_t>(hn::GetLane(x));
    lo = hn::Set(d, pair[0]);
    hi = hn::Set(d, pair[1]);
  } else {
    // For x >= 0 truncation is the floor: the whole number is read from the
    // bits of whole + 2^23 (exact), cheaper than a conversion that must
    // guard against overflow.
    const hn::RebindToSigned<D> di;
    const auto k =
        hn::Sub(hn::BitCast(di, hn::Add(whole, hn::Set(d, 8388608.0f))), hn::Set(di, 0x4B000000));
    TablePairs(d, table, k, lo, hi);
  }
  return hn::Add(lo, hn::Mul(hn::Sub(hi, lo), f));
}

// The same lookup on one lane, at a phase held as a scalar: the table
// address comes from a conversion straight to the pointer's width, and the
// two entries and the fraction stay scalars, so that no value on the way
// from the phase to the result is moved between lanes. Where the processor
// has a floor instruction for one float (SSE4 and later, 64-bit Arm) the
// fraction takes that one instruction; elsewhere the lanes' exact floor.
template <class D>
HWY_INLINE Floats<D> SineLookupOne(D d, const float* table, float phase) {
  static_assert(hn::MaxLanes(D()) == 1, "one lane");
  const float x = phase * 65536.0f;
  const intptr_t k = static_cast<intptr_t>(x);
#if (HWY_ARCH_X86 && HWY_TARGET <= HWY_SSE4) || HWY_ARCH_ARM_A64
  const float f = x - std::floor(x);
#else
  const Floats<D> xv = hn::Set(d, x);
  const float f = hn::GetLane(hn::Sub(xv, ExactFloor(d, xv)));
#endif
  const float lo = table[k];
  return hn::Set(d, lo + ((table[k + 1] - lo) * f));
}

// The table entry that the step after `phase` will likely read, one
// increment on: a hint, found in few instructions. For a next phase in
// [0, 1), 1 + next lies in [1, 2), where bits 7 .. 22 are the entry (but for
// the rounding of the sum, which can move it by one) above the constant
// 0x7F0000 of the exponent, which is taken off. Any other value, wrapped or
// not a number, gives some number outside the table; such steps are rare.
HWY_INLINE uintptr_t LikelyNextEntry(float phase, float increment) {
  const float biased = (phase + increment) + 1.0f;
  uint32_t bits;
  std::memcpy(&bits, &biased, sizeof bits);
  return static_cast<uintptr_t>(bits >> 7) - uintptr_t{0x7F0000u};
}

// Asks for the table line of an entry: stepping one sample at a time, each
// lookup would otherwise wait for the second-level cache in turn. The
// address is not masked: a prefetch never faults.
HWY_INLINE void PrefetchEntry(const float* table, uintptr_t entry) {
  hwy::Prefetch(
      reinterpret_cast<const float*>(reinterpret_cast<uintptr_t>(table) + entry * sizeof(float)));
}

// Entry `entry` of the table where it lies in it, some entry otherwise: for
// a value that is only a hint.
HWY_INLINE float EntryNear(const float* table, uintptr_t entry) {
  static_assert((kSineSteps & (kSineSteps - 1)) == 0, "a power of two");
  return table[entry & (kSineSteps - 1)];
}

// One oscillator step on one float: t = increment + previous, then the wrap.
// Whenever t lands in [+0, 1), floor(t) is +0 and the rule's phase is t
// itself; one unsigned compare of t's bits with those of 1.0 finds that
// (negative numbers, -0 among them, have the sign bit set; NaN and
// everything from 1.0 on compare higher). Only the rare wrap takes the floor,
// behind a branch that is well predicted while wraps are rare, so the
// loop-carried path is the add alone.
HWY_INLINE float StepPhase(float increment, float previous) {
  const float t = increment + previous;
  uint32_t bits;
  std::memcpy(&bits, &t, sizeof bits);
  if (HWY_LIKELY(bits < 0x3F800000u)) return t;
  const hn::CappedTag<float, 1> d1;
  return hn::GetLane(WrapPhase(d1, hn::Set(d1, t)));
}

// The same step taking the floor every time, without a branch: for runs of
// increments that wrap at almost every step.
HWY_INLINE float StepPhaseBranchFree(float increment, float previous) {
  const hn::CappedTag<float, 1> d1;
  return hn::GetLane(WrapPhase(d1, hn::Add(hn::Set(d1, increment), hn::Set(d1, previous))));
}

}  // namespace HWY_NAMESPACE
}  // namespace movra
HWY_AFTER_NAMESPACE();

#endif  // MOVRA_PHASE_STEP_INL_H_
