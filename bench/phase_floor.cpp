#include "phase_floor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "contracts/exact_floor.h"
#include "contracts/table_oscillator.h"

namespace {

#if defined(MOVRA_X86)
template <class Wrap>
inline __attribute__((always_inline)) float steps(const float* inc, int n, float phase) {
  __m128 p = _mm_set_ss(phase);
  for (int i = 0; i < n; ++i) p = Wrap::template wrap<1>(_mm_add_ss(_mm_load_ss(inc + i), p));
  return _mm_cvtss_f32(p);
}
#if !defined(__SSE4_1__)
MOVRA_SSE41_FUNCTION float stepsSse41(const float* inc, int n, float phase) {
  return steps<movra::RoundingWrap>(inc, n, phase);
}
#endif
#endif

}  // namespace

float phaseSteps(const float* increments, int n, float phase) {
#if defined(MOVRA_X86) && defined(__SSE4_1__)
  return steps<movra::RoundingWrap>(increments, n, phase);
#elif defined(MOVRA_X86)
  if (movra::cpuHasSse41()) return stepsSse41(increments, n, phase);
  return steps<movra::TruncatingWrap>(increments, n, phase);
#else
  for (int i = 0; i < n; ++i) phase = movra::wrapPhase(increments[i] + phase);
  return phase;
#endif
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
