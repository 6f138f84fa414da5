// Through the embedded host: the perform routine at vector 64, and creating
// and freeing an instance once the bundle is loaded and a first instance
// exists.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_counters.h"
#include "bench/voice_signals.h"
#include "host/embedded/embedded_host.h"
#include "hostglue/fp_mode.h"
#include "voices/selvan/selvan.h"
#if defined(KORVID_BUNDLE)
#include "voices/korvid/korvid.h"
#endif

namespace {

using movra::host::Bundle;
using movra::host::Instance;

Bundle& loaded(const char* path) {
  static std::vector<std::pair<std::string, std::unique_ptr<Bundle>>> bundles;
  for (auto& b : bundles)
    if (b.first == path) return *b.second;
  Bundle::LoadResult r = Bundle::load(path);
  if (!r.bundle) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    std::abort();
  }
  bundles.emplace_back(path, std::move(r.bundle));
  return *bundles.back().second;
}

// The host's fixed vectors of 64 samples, filled from the middle of the
// voice's signals (inside a note for korvid~).
struct FixedVectors {
  static constexpr int kVector = 64;
  std::vector<std::vector<float>> in;
  std::vector<float> out = std::vector<float>(kVector, 0.0f);
  std::vector<float*> inPtrs;

  explicit FixedVectors(const VoiceSignals& s) {
    for (int k = 0; k < 11; ++k) {
      in.emplace_back(s.in[k].begin() + 1024, s.in[k].begin() + 1024 + kVector);
      inPtrs.push_back(in.back().data());
    }
  }
};

// The perform routine, called as the host's signal chain calls it.
void perform(benchmark::State& state, const char* path, VoiceSignals (*signals)()) {
  Bundle& bundle = loaded(path);
  std::unique_ptr<Instance> instance = bundle.create();
  FixedVectors v(signals());
  if (!instance || !instance->compile(FixedVectors::kVector, v.inPtrs, {v.out.data()})) {
    state.SkipWithError("cannot compile the signal chain");
    return;
  }
  const movra::host::PerformEntry& entry = instance->chain().front();
  t_int* w = const_cast<t_int*>(entry.w.data());
  // The routine sets flush-to-zero on this thread; the other benchmarks run
  // in the default mode.
  {
    const fpmode::Scoped saved;
    for (auto _ : state) {
      benchmark::DoNotOptimize(entry.routine(w));
      benchmark::ClobberMemory();
    }
  }
  reportPerSample(state, FixedVectors::kVector);
}

// compute on the same vectors, called directly: the difference from perform
// is the perform routine's own cost.
template <class Voice>
void compute(benchmark::State& state, VoiceSignals (*signals)()) {
  Voice voice;
  voice.init(44100);
  FixedVectors v(signals());
  float* out = v.out.data();
  for (auto _ : state) {
    voice.compute(FixedVectors::kVector, v.inPtrs.data(), &out);
    benchmark::ClobberMemory();
  }
  reportPerSample(state, FixedVectors::kVector);
}

// Creation, then freeing, each timed alone, in microseconds.
void lifecycle(benchmark::State& state, const char* path, bool timeCreate) {
  Bundle& bundle = loaded(path);
  std::unique_ptr<Instance> first = bundle.create();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<Instance> instance = bundle.create();
    const auto t1 = std::chrono::steady_clock::now();
    instance->free();
    const auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(timeCreate ? t1 - t0 : t2 - t1).count());
  }
}

void perform_selvan(benchmark::State& state) {
  perform(state, SELVAN_BUNDLE, selvanSignals);
}
void compute64_selvan(benchmark::State& state) {
  compute<selvan::mydsp>(state, selvanSignals);
}
void create_selvan(benchmark::State& state) {
  lifecycle(state, SELVAN_BUNDLE, true);
}
void free_selvan(benchmark::State& state) {
  lifecycle(state, SELVAN_BUNDLE, false);
}
BENCHMARK(perform_selvan);
BENCHMARK(compute64_selvan);
BENCHMARK(create_selvan)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(free_selvan)->UseManualTime()->Unit(benchmark::kMicrosecond);

#if defined(KORVID_BUNDLE)
void perform_korvid(benchmark::State& state) {
  perform(state, KORVID_BUNDLE, korvidSignals);
}
void compute64_korvid(benchmark::State& state) {
  compute<korvid::mydsp>(state, korvidSignals);
}
void create_korvid(benchmark::State& state) {
  lifecycle(state, KORVID_BUNDLE, true);
}
void free_korvid(benchmark::State& state) {
  lifecycle(state, KORVID_BUNDLE, false);
}
BENCHMARK(perform_korvid);
BENCHMARK(compute64_korvid);
BENCHMARK(create_korvid)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(free_korvid)->UseManualTime()->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
