// A voice's compute timed on consecutive vectors of state.range(0) samples.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/bench_counters.h"

// Signals provides float** next(int n) and the output pointer outAt.
template <class Voice, class Signals>
void playVoice(benchmark::State& state, Signals& s, int rate) {
  const int n = static_cast<int>(state.range(0));
  Voice voice;
  voice.init(rate);
  for (auto _ : state) {
    float** inputs = s.next(n);
    voice.compute(n, inputs, &s.outAt);
    benchmark::ClobberMemory();
  }
  reportPerSample(state, n);
}
