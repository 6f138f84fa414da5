// The values korvid~'s stages work on, for a tag D: the lanes of one vector,
// or, on one lane, a plain float (an integer, a bool). Each stage is written
// once over them; its one-lane form, the D1 instantiation, then compiles to
// scalar instructions: a one-lane Highway vector keeps the semantics of its
// other lanes, which on x86 costs moves and shuffles on every call of one
// sample (8 to 28 % of its time, measured). Included once per instruction
// set by korvid_kernels.cpp.

// Per-target include guard: toggled once per target by foreach_target.h.
#if defined(KORVID_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORVID_LANES_INL_H_
#undef KORVID_LANES_INL_H_
#else
#define KORVID_LANES_INL_H_
#endif

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "contracts/phase_step-inl.h"
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace korvid {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;
using movra::HWY_NAMESPACE::Floats;

template <class D>
using Ints = hn::Vec<hn::RebindToSigned<D>>;

template <class D>
constexpr bool kOneLane = hn::MaxLanes(D()) == 1;

// The one-lane tag.
using OneLane = hn::CappedTag<float, 1>;

// Floats, comparison results, whole numbers and bit patterns of the lanes.
template <class D>
using Value = std::conditional_t<kOneLane<D>, float, Floats<D>>;
template <class D>
using Cond = std::conditional_t<kOneLane<D>, bool, hn::Mask<D>>;
template <class D>
using Whole = std::conditional_t<kOneLane<D>, intptr_t, Ints<D>>;
template <class D>
using Bits = std::conditional_t<kOneLane<D>, uint32_t, Ints<D>>;

namespace lane {

template <class D>
HWY_INLINE Value<D> Set(D d, float v) {
  if constexpr (kOneLane<D>) {
    return v;
  } else {
    return hn::Set(d, v);
  }
}
template <class D>
HWY_INLINE Value<D> Load(D d, const float* p) {
  if constexpr (kOneLane<D>) {
    return *p;
  } else {
    return hn::LoadU(d, p);
  }
}
template <class D>
HWY_INLINE void Store(Value<D> v, D d, float* p) {
  if constexpr (kOneLane<D>) {
    *p = v;
  } else {
    hn::StoreU(v, d, p);
  }
}

// The engine's vectors and back.
template <class D>
HWY_INLINE Value<D> Of(D /*d*/, Floats<D> v) {
  if constexpr (kOneLane<D>) {
    return hn::GetLane(v);
  } else {
    return v;
  }
}
template <class D>
HWY_INLINE Floats<D> Vector(D d, Value<D> v) {
  if constexpr (kOneLane<D>) {
    return hn::Set(d, v);
  } else {
    return v;
  }
}

// Arithmetic, rounded once per operation as the rule is written.
HWY_INLINE float Add(float a, float b) {
  return a + b;
}
HWY_INLINE float Sub(float a, float b) {
  return a - b;
}
HWY_INLINE float Mul(float a, float b) {
  return a * b;
}
HWY_INLINE float Div(float a, float b) {
  return a / b;
}
template <class V>
HWY_INLINE V Add(V a, V b) {
  return hn::Add(a, b);
}
template <class V>
HWY_INLINE V Sub(V a, V b) {
  return hn::Sub(a, b);
}
template <class V>
HWY_INLINE V Mul(V a, V b) {
  return hn::Mul(a, b);
}
template <class V>
HWY_INLINE V Div(V a, V b) {
  return hn::Div(a, b);
}

// a < b ? a : b and a > b ? a : b: b wherever the comparison fails, NaN
// included, for a b that is a number. Highway's minimum and maximum do the
// same on x86 and, taking NaN for a missing number, on Arm; the portable
// targets skip a NaN operand.
HWY_INLINE float Min(float a, float b) {
  return HWY_LIKELY(a < b) ? a : b;
}
HWY_INLINE float Max(float a, float b) {
  return HWY_LIKELY(a > b) ? a : b;
}
template <class V>
HWY_INLINE V Min(V a, V b) {
  return hn::Min(a, b);
}
template <class V>
HWY_INLINE V Max(V a, V b) {
  return hn::Max(a, b);
}

HWY_INLINE float Abs(float a) {
  return std::fabs(a);
}
template <class V>
HWY_INLINE V Abs(V a) {
  return hn::Abs(a);
}

// floor(v), equal to floorf for every float.
template <class D>
HWY_INLINE Value<D> Floor(D d, Value<D> v) {
  if constexpr (kOneLane<D>) {
    (void)d;
    return std::floor(v);
  } else {
    return movra::HWY_NAMESPACE::ExactFloor(d, v);
  }
}

// Comparisons and their results.
HWY_INLINE bool Lt(float a, float b) {
  return a < b;
}
HWY_INLINE bool And(bool a, bool b) {
  return a && b;
}
HWY_INLINE float IfThenElse(bool c, float a, float b) {
  return c ? a : b;
}
template <class V>
HWY_INLINE auto Lt(V a, V b) {
  return hn::Lt(a, b);
}
template <class M>
HWY_INLINE M And(M a, M b) {
  return hn::And(a, b);
}
template <class M, class V>
HWY_INLINE V IfThenElse(M c, V a, V b) {
  return hn::IfThenElse(c, a, b);
}
template <class D>
HWY_INLINE Cond<D> True(D d) {
  if constexpr (kOneLane<D>) {
    (void)d;
    return true;
  } else {
    return hn::FirstN(d, hn::Lanes(d));
  }
}
template <class D>
HWY_INLINE bool AllTrue(D d, Cond<D> c) {
  if constexpr (kOneLane<D>) {
    (void)d;
    return c;
  } else {
    return hn::AllTrue(d, c);
  }
}

// The bit patterns of floats, to tell them apart exactly.
template <class D>
HWY_INLINE Bits<D> BitsOf(D d, Value<D> v) {
  if constexpr (kOneLane<D>) {
    (void)d;
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  } else {
    return hn::BitCast(hn::RebindToSigned<D>(), v);
  }
}
HWY_INLINE uint32_t Xor(uint32_t a, uint32_t b) {
  return a ^ b;
}
HWY_INLINE uint32_t Or(uint32_t a, uint32_t b) {
  return a | b;
}
template <class V>
HWY_INLINE V Xor(V a, V b) {
  return hn::Xor(a, b);
}
template <class V>
HWY_INLINE V Or(V a, V b) {
  return hn::Or(a, b);
}
template <class D>
HWY_INLINE Bits<D> NoBits(D /*d*/) {
  if constexpr (kOneLane<D>) {
    return 0;
  } else {
    return hn::Zero(hn::RebindToSigned<D>());
  }
}
template <class D>
HWY_INLINE bool AllZero(D /*d*/, Bits<D> b) {
  if constexpr (kOneLane<D>) {
    return b == 0;
  } else {
    const hn::RebindToSigned<D> di;
    return hn::AllTrue(di, hn::Eq(b, hn::Zero(di)));
  }
}

// Whole numbers: base + 0, 1, ... lane by lane, base + k, storing, the
// lanes as such, a float, and comparisons with a limit.
template <class D>
HWY_INLINE Whole<D> Iota(D /*d*/, int base) {
  if constexpr (kOneLane<D>) {
    return base;
  } else {
    // A constant Iota and an add: Iota of a variable base goes through
    // memory.
    const hn::RebindToSigned<D> di;
    return hn::Add(hn::Iota(di, 0), hn::Set(di, base));
  }
}
template <class D>
HWY_INLINE Whole<D> Offset(D /*d*/, int base, Whole<D> k) {
  if constexpr (kOneLane<D>) {
    return base + k;
  } else {
    return hn::Add(hn::Set(hn::RebindToSigned<D>(), base), k);
  }
}
template <class D>
HWY_INLINE void StoreWhole(Whole<D> k, D /*d*/, int32_t* p) {
  if constexpr (kOneLane<D>) {
    *p = static_cast<int32_t>(k);
  } else {
    hn::StoreU(k, hn::RebindToSigned<D>(), p);
  }
}
template <class D>
HWY_INLINE Ints<D> Lanes(D /*d*/, Whole<D> k) {
  if constexpr (kOneLane<D>) {
    return hn::Set(hn::RebindToSigned<D>(), static_cast<int32_t>(k));
  } else {
    return k;
  }
}
template <class D>
HWY_INLINE Value<D> ToFloat(D d, Whole<D> k) {
  if constexpr (kOneLane<D>) {
    (void)d;
    return static_cast<float>(k);
  } else {
    return hn::ConvertTo(d, k);
  }
}
template <class D>
HWY_INLINE Cond<D> Above(D d, Whole<D> k, int limit) {
  if constexpr (kOneLane<D>) {
    (void)d;
    return k > limit;
  } else {
    const hn::RebindToSigned<D> di;
    return hn::RebindMask(d, hn::Gt(k, hn::Set(di, limit)));
  }
}
template <class D>
HWY_INLINE Whole<D> AtMost(D /*d*/, Whole<D> k, int limit) {
  if constexpr (kOneLane<D>) {
    return k < limit ? k : limit;
  } else {
    return hn::Min(k, hn::Set(hn::RebindToSigned<D>(), limit));
  }
}
template <class D>
HWY_INLINE bool AnyAbove(D d, Whole<D> k, int limit) {
  if constexpr (kOneLane<D>) {
    (void)d;
    return k > limit;
  } else {
    return !hn::AllFalse(d, Above(d, k, limit));
  }
}

}  // namespace lane
}  // namespace HWY_NAMESPACE
}  // namespace korvid
HWY_AFTER_NAMESPACE();

#endif  // KORVID_LANES_INL_H_
