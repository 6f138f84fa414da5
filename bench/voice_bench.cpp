// phase_floor and selvan~'s compute per sample, with moving and with held
// parameters.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/bench_counters.h"
#include "bench/phase_floor.h"
#include "bench/play_voice.h"
#include "bench/voice_signals.h"
#include "voices/selvan/selvan.h"

VoiceSignals selvanSignals() {
  VoiceSignals s;
  for (int i = 0; i < kSpan; ++i) {
    const float t = static_cast<float>(i);
    s.in[0][i] = 220.0f + 20.0f * std::sin(t * 0.0015f);  // carrier frequency
    s.in[1][i] = 1.0f;
    s.in[2][i] = 0.0f;
    s.in[3][i] = 0.5f;  // amplitude
    s.in[4][i] = 1.0f;
    s.in[5][i] = 330.0f;  // modulator frequency
    s.in[6][i] = 1.0f;
    s.in[7][i] = 0.0f;
    s.in[8][i] = 0.0f;
    s.in[9][i] = 300.0f + 200.0f * std::sin(t * 0.0009f);  // depth
    s.in[10][i] = 1.0f;
  }
  return s;
}

// selvan~ as a patch with held parameters plays it: carrier 220 Hz,
// modulator 110 Hz, depth 200 Hz (below the carrier frequency, so the
// carrier never runs backwards), amplitude 0.2 -- the voice of the Pure Data
// benchmark.
VoiceSignals selvanSteadySignals() {
  VoiceSignals s;
  const float held[11] = {220.0f, 1.0f, 0.0f, 0.2f, 1.0f, 110.0f, 1.0f, 0.0f, 0.0f, 200.0f, 1.0f};
  for (int k = 0; k < 11; ++k) s.in[k].assign(kSpan, held[k]);
  s.reuse = true;
  return s;
}

// The settings the speed targets are stated for: carrier 220 Hz, modulator
// 330 Hz, depth 200 Hz, amplitude 0.2, at 48 kHz; and with a fast
// modulator, 2000 Hz at depth 1000 Hz.
VoiceSignals selvanHeldSignals(float modulator, float depth) {
  VoiceSignals s;
  const float held[11] = {220.0f, 1.0f, 0.0f, 0.2f, 1.0f, modulator, 1.0f, 0.0f, 0.0f, depth, 1.0f};
  for (int k = 0; k < 11; ++k) s.in[k].assign(kSpan, held[k]);
  s.reuse = true;
  return s;
}

namespace {

void phase_floor(benchmark::State& state) {
  constexpr int kSteps = 4096;
  const float* inc = phaseIncrements(kSteps);
  float phase = 0.0f;
  for (auto _ : state) {
    phase = phaseSteps(inc, kSteps, phase);
    benchmark::DoNotOptimize(phase);
  }
  reportPerSample(state, kSteps);
}
BENCHMARK(phase_floor);

// selvan~'s compute on consecutive vectors of state.range(0) samples.
void playSelvan(benchmark::State& state, VoiceSignals s, int rate = 44100) {
  playVoice<selvan::mydsp>(state, s, rate);
}

void selvan_compute(benchmark::State& state) {
  playSelvan(state, selvanSignals());
}
BENCHMARK(selvan_compute)->Arg(1)->Arg(64)->Arg(512)->Arg(4096);

void selvan_steady(benchmark::State& state) {
  playSelvan(state, selvanSteadySignals());
}
BENCHMARK(selvan_steady)->Arg(64);

void selvan_bench(benchmark::State& state) {
  playSelvan(state, selvanHeldSignals(330.0f, 200.0f), 48000);
}
BENCHMARK(selvan_bench)->Arg(1)->Arg(64)->Arg(4096);

void selvan_fast_modulator(benchmark::State& state) {
  playSelvan(state, selvanHeldSignals(2000.0f, 1000.0f), 48000);
}
BENCHMARK(selvan_fast_modulator)->Arg(64);

}  // namespace
