// Realistic input signals for the voice benchmarks: kSpan samples per
// input, played in consecutive vectors and wrapped round.
#pragma once

#include <array>
#include <vector>

constexpr int kSpan = 4096;

struct VoiceSignals {
  std::array<std::vector<float>, 11> in;
  std::vector<float> out = std::vector<float>(kSpan, 0.0f);
  std::array<float*, 11> at{};
  float* outAt = nullptr;
  int offset = 0;
  // Held signals are read from the same buffers every call, as a host
  // reuses each inlet's buffer block after block; moving signals advance.
  bool reuse = false;

  VoiceSignals() {
    for (auto& v : in) v.assign(kSpan, 0.0f);
  }

  // Pointers for the next vector of n samples.
  float** next(int n) {
    if (reuse || offset + n > kSpan) offset = 0;
    for (int k = 0; k < 11; ++k) at[k] = in[k].data() + offset;
    outAt = out.data() + offset;
    offset += n;
    return at.data();
  }
};

// selvan~: a carrier gliding round 220 Hz with a 330 Hz modulator whose
// depth swells between 100 and 500 Hz.
VoiceSignals selvanSignals();

// selvan~ with held parameters: carrier 220 Hz, the given modulator
// frequency and depth, amplitude 0.2.
VoiceSignals selvanHeldSignals(float modulator, float depth);

// korvid~: notes of 700 to 2000 samples, each started by a short reset
// pulse, with its own pitch, duration and envelope selectors.
VoiceSignals korvidSignals();
