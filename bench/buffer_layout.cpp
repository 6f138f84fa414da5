// The voices' compute with the same signals as voice_bench and korvid_bench,
// but each of the 12 buffers placed at its own offset within a 4 KiB page.
//
// The buffers of VoiceSignals are 16 KiB vectors allocated one after the
// other, so the same sample of every input and of the output sits at almost
// the same address modulo 4 KiB: a 64-sample call touches some 60 lines that
// all fall into the same 8 or so sets of the first-level data cache, more
// than its ways hold, and the lines evict one another from call to call.
// Hosts hand over small blocks, one after the other, where that does not
// happen. Here buffer k starts k * 320 bytes into a page, so the blocks of
// one call fall into sets of their own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/play_voice.h"
#include "bench/voice_signals.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace {

class SpreadSignals {
 public:
  explicit SpreadSignals(const VoiceSignals& s) : reuse_(s.reuse) {
    constexpr int kStride = kSpan + 1024;  // floats: 20 KiB, whole pages
    pool_.assign(12 * kStride + 1024, 0.0f);
    const auto address = reinterpret_cast<uintptr_t>(pool_.data());
    float* page = pool_.data() + ((4096 - (address & 4095)) & 4095) / 4;
    for (int k = 0; k < 12; ++k) {
      base_[k] = page + k * kStride + k * 80;  // k * 320 bytes into a page
      const std::vector<float>& from = k < 11 ? s.in[k] : s.out;
      std::copy(from.begin(), from.end(), base_[k]);
    }
  }

  // Pointers for the next vector of n samples, as VoiceSignals::next.
  float** next(int n) {
    if (reuse_ || offset_ + n > kSpan) offset_ = 0;
    for (int k = 0; k < 11; ++k) at_[k] = base_[k] + offset_;
    outAt = base_[11] + offset_;
    offset_ += n;
    return at_;
  }

  float* outAt = nullptr;

 private:
  std::vector<float> pool_;
  float* base_[12] = {};
  float* at_[11] = {};
  int offset_ = 0;
  bool reuse_;
};

template <class Voice>
void play(benchmark::State& state, const VoiceSignals& signals, int rate) {
  SpreadSignals s(signals);
  playVoice<Voice>(state, s, rate);
}

void selvan_bench_spread(benchmark::State& state) {
  play<selvan::mydsp>(state, selvanHeldSignals(330.0f, 200.0f), 48000);
}
BENCHMARK(selvan_bench_spread)->Arg(64);

void selvan_compute_spread(benchmark::State& state) {
  play<selvan::mydsp>(state, selvanSignals(), 44100);
}
BENCHMARK(selvan_compute_spread)->Arg(64);

void korvid_compute_spread(benchmark::State& state) {
  play<korvid::mydsp>(state, korvidSignals(), 48000);
}
BENCHMARK(korvid_compute_spread)->Arg(64);

}  // namespace
