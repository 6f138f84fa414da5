// korvid~'s compute per sample, over running notes.
#include <benchmark/benchmark.h>

#include "bench/play_voice.h"
#include "bench/voice_signals.h"
#include "voices/korvid/korvid.h"

VoiceSignals korvidSignals() {
  struct Note {
    int length;
    float duration, pitch, ratio, ampSelector, indexSelector;
  };
  static const Note notes[] = {{1500, 1000.0f, 220.0f, 1.5f, 2.0f, 3.0f},
                               {700, 2000.0f, 330.0f, 2.0f, 5.0f, 1.0f},
                               {2000, 700.0f, 262.0f, 1.0f, 0.0f, 8.0f},
                               {1200, 4410.0f, 196.0f, 3.0f, 7.0f, 4.0f}};
  VoiceSignals s;
  int i = 0;
  // i runs on across notes while n cycles through the table. The first two notes take 1500 + 700 =
  // 2200 samples, so kSpan cuts the third after 1896.
  for (int n = 0; i < kSpan; n = (n + 1) % 4) {
    const Note& note = notes[n];
    for (int j = 0; j < note.length && i < kSpan; ++j, ++i) {
      // High for four samples, then low, so each note brings one rising edge, also when playback
      // wraps to sample 0.
      s.in[0][i] = j < 4 ? 1.0f : 0.0f;  // reset pulse at the note's start
      s.in[1][i] = note.duration;
      s.in[2][i] = 0.5f;
      s.in[3][i] = note.pitch;
      s.in[4][i] = 1.0f;
      s.in[5][i] = 5.0f;  // index at envelope value 1
      s.in[6][i] = 0.5f;  // index at envelope value 0
      s.in[7][i] = note.ratio;
      s.in[8][i] = note.ampSelector;
      s.in[9][i] = note.indexSelector;
      s.in[10][i] = 0.0f;
    }
  }
  return s;
}

namespace {

void korvid_compute(benchmark::State& state) {
  // A named local, because playVoice takes the signals by non-const reference and next moves their
  // offset.
  VoiceSignals s = korvidSignals();
  playVoice<korvid::mydsp>(state, s, 48000);
}
// Each length divides kSpan, so the wrap in next skips no samples.
BENCHMARK(korvid_compute)->Arg(1)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
