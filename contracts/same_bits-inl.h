// Whether a run of floats keeps one bit pattern throughout: the exact test
// (NaN payloads, -0 and subnormals told apart) by which a voice takes a
// chunk's value from its first sample. Included once per instruction set by
// the voices' kernel files.

// Per-target include guard: toggled once per target by foreach_target.h.
#if defined(MOVRA_SAME_BITS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef MOVRA_SAME_BITS_INL_H_
#undef MOVRA_SAME_BITS_INL_H_
#else
#define MOVRA_SAME_BITS_INL_H_
#endif

#include <cstdint>
#include <cstring>

#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace movra {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Whether a and b have the same bits.
HWY_INLINE bool SameBits(float a, float b) {
  uint32_t ua, ub;
  std::memcpy(&ua, &a, sizeof ua);
  std::memcpy(&ub, &b, sizeof ub);
  return ua == ub;
}

// Whether every one of v[0 .. len) has the bits of v[0] (true for len <= 1).
HWY_INLINE bool SameBitsThroughout(const float* v, int len) {
  if (len <= 1) return true;
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const int n = static_cast<int>(hn::Lanes(df));
  const auto first = hn::BitCast(di, hn::Set(df, v[0]));
  auto differ = hn::Zero(di);
  int i = 0;
  for (; i + n <= len; i += n)
    differ = hn::Or(differ, hn::Xor(hn::BitCast(di, hn::LoadU(df, v + i)), first));
  bool same = hn::AllTrue(di, hn::Eq(differ, hn::Zero(di)));
  for (; i < len; ++i) same &= SameBits(v[i], v[0]);
  return same;
}

}  // namespace HWY_NAMESPACE
}  // namespace movra
HWY_AFTER_NAMESPACE();

#endif  // MOVRA_SAME_BITS_INL_H_
