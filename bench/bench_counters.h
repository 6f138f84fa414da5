// Counters every per-sample benchmark reports.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/phase_floor.h"

// ns_per_sample, and x_floor: that figure divided by the phase step alone,
// measured in the same run.
inline void reportPerSample(benchmark::State& state, double samplesPerIteration) {
  const double samples = samplesPerIteration * static_cast<double>(state.iterations());
  const auto perTime = benchmark::Counter::kIsRate | benchmark::Counter::kInvert;
  state.counters["ns_per_sample"] = benchmark::Counter(samples * 1e-9, perTime);
  state.counters["x_floor"] = benchmark::Counter(samples * phaseFloorNanoseconds() * 1e-9, perTime);
}
