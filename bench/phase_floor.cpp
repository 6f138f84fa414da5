// The serial phase step alone, with the floor of the best instruction set
// the processor has (one lane: add, floor, subtract), and its timing.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "bench/phase_floor.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// foreach_target.h must come first.
#include "bench/phase_floor.h"
#include "contracts/phase_step-inl.h"
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace phase_floor {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

float Steps(const float* inc, int n, float phase) {
  const hn::CappedTag<float, 1> d1;
  auto p = hn::Set(d1, phase);
  for (int i = 0; i < n; ++i) {
    const auto t = hn::Add(hn::LoadU(d1, inc + i), p);
    p = hn::Sub(t, movra::HWY_NAMESPACE::ExactFloor(d1, t));
  }
  return hn::GetLane(p);
}

}  // namespace HWY_NAMESPACE
}  // namespace phase_floor
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace phase_floor {
HWY_EXPORT(Steps);
}  // namespace phase_floor

float phaseSteps(const float* increments, int n, float phase) {
  return HWY_DYNAMIC_DISPATCH(phase_floor::Steps)(increments, n, phase);
}

const float* phaseIncrements(int n) {
  static std::vector<float> inc;
  if (static_cast<int>(inc.size()) < n) {
    inc.resize(n);
    for (int i = 0; i < n; ++i) {
      const float hz = 440.0f + 6.0f * std::sin(static_cast<float>(i) * 0.0007f);
      inc[i] = hz * (1.0f / 44100.0f);
    }
  }
  return inc.data();
}

double phaseFloorNanoseconds() {
  static const double ns = [] {
    constexpr int kSteps = 1 << 14;
    const float* inc = phaseIncrements(kSteps);
    volatile float sink = 0.0f;
    float phase = 0.0f;
    double best = 1e30;
    for (int round = 0; round < 200; ++round) {
      const auto t0 = std::chrono::steady_clock::now();
      phase = phaseSteps(inc, kSteps, phase);
      const auto t1 = std::chrono::steady_clock::now();
      best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / kSteps);
    }
    sink = phase;
    (void)sink;
    return best;
  }();
  return ns;
}
#endif  // HWY_ONCE
