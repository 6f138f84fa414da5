// selvan's voice written step by step, one sample at a time, with the
// library floor: the yardstick the optimised compute is compared against.
#pragma once

#include <cmath>

namespace reference {

// t - floorf(t); a result that is not below 1 (1.0 or NaN) is stored as 0.
inline float wrap(float t) {
  const float phase = t - std::floor(t);
  return phase < 1.0f ? phase : 0.0f;
}

inline float lookup(const float* table, float phase) {
  const float x = phase * 65536.0f;
  const int k = static_cast<int>(x);
  const float f = x - std::floor(x);
  return table[k] + ((table[k + 1] - table[k]) * f);
}

struct Selvan {
  const float* table;
  float fInvSampleRate;
  float fModPhase[2];
  float fCarPhase[2];

  void compute(int count, float** inputs, float** outputs) {
    float* in[11];
    for (int k = 0; k < 11; ++k) in[k] = inputs[k];
    float* out = outputs[0];
    for (int i = 0; i < count; ++i) {
      const float fm = (in[5][i] * in[6][i]) + (in[7][i] + in[8][i]);
      fModPhase[0] = wrap((fm * fInvSampleRate) + fModPhase[1]);
      const float m = lookup(table, fModPhase[0]);
      const float fc = ((in[9][i] * in[10][i]) * m) + ((in[0][i] * in[1][i]) + in[2][i]);
      fCarPhase[0] = wrap((fc * fInvSampleRate) + fCarPhase[1]);
      const float c = lookup(table, fCarPhase[0]);
      out[i] = (in[3][i] * in[4][i]) * c;
      fCarPhase[1] = fCarPhase[0];
      fModPhase[1] = fModPhase[0];
    }
  }
};

}  // namespace reference
