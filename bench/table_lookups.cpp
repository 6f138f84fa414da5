// The table reads alone: the interpolated sine lookups of two oscillators
// per sample, on full vectors, at phases worked out beforehand, so that no
// phase chain is timed. Any exact form of a voice does at least this much
// per sample, and where each sample's phase lands on a table line of its
// own (a 256 KiB table, an oscillator moving hundreds of entries a sample),
// the time is the rate at which the processor brings lines into its
// first-level cache.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "bench/table_lookups.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// foreach_target.h must come first.
#include "contracts/phase_step-inl.h"
#include "hwy/highway.h"

HWY_BEFORE_NAMESPACE();
namespace table_lookups {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void Lookups(const float* table, const float* a, const float* b, int n, float* out) {
  const hn::ScalableTag<float> d;
  const int lanes = static_cast<int>(hn::Lanes(d));
  for (int i = 0; i + lanes <= n; i += lanes) {
    const auto x = movra::HWY_NAMESPACE::SineLookup(d, table, hn::LoadU(d, a + i));
    const auto y = movra::HWY_NAMESPACE::SineLookup(d, table, hn::LoadU(d, b + i));
    hn::StoreU(hn::Mul(x, y), d, out + i);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace table_lookups
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_counters.h"
#include "contracts/sine_table.h"

namespace table_lookups {
HWY_EXPORT(Lookups);
}  // namespace table_lookups

namespace {

// Phases of an oscillator at hz, 48 kHz, from 0.
std::vector<float> phasesAt(double hz, int n) {
  std::vector<float> p(n);
  for (int i = 0; i < n; ++i) p[i] = static_cast<float>(std::fmod(i * hz / 48000.0, 1.0));
  return p;
}

// Two lookups per sample at the phases of the selvan~ bench settings (a 330 Hz
// modulator, a 220 Hz carrier), in vectors of state.range(0) samples; with
// range(1) = 1 every phase is 0 instead, so that every read hits one line.
void table_lookups(benchmark::State& state) {
  constexpr int kSpan = 4096;
  const int n = static_cast<int>(state.range(0));
  std::vector<float> table(movra::kSineTableSize);
  movra::fillSineTable(table.data());
  const bool oneLine = state.range(1) != 0;
  const std::vector<float> a = oneLine ? std::vector<float>(kSpan) : phasesAt(330.0, kSpan);
  const std::vector<float> b = oneLine ? std::vector<float>(kSpan) : phasesAt(220.0, kSpan);
  std::vector<float> out(kSpan);
  const auto lookups = HWY_DYNAMIC_DISPATCH(table_lookups::Lookups);
  int offset = 0;
  for (auto _ : state) {
    if (offset + n > kSpan) offset = 0;
    lookups(table.data(), a.data() + offset, b.data() + offset, n, out.data() + offset);
    offset += n;
    benchmark::ClobberMemory();
  }
  reportPerSample(state, n);
}
BENCHMARK(table_lookups)->Args({64, 0})->Args({64, 1});

}  // namespace
#endif  // HWY_ONCE
