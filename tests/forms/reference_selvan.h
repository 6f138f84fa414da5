// selvan's voice written step by step, one sample at a time, with the
// library floor: the yardstick the optimised compute is compared against.
#pragma once

#include "contracts/table_oscillator.h"

namespace reference {

// The one-float oscillator step: t - floorf(t), a result not below 1 (1.0 or
// NaN) stored as 0, and the interpolated table read.
using movra::sineLookup;
using movra::wrapPhase;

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
      fModPhase[0] = wrapPhase((fm * fInvSampleRate) + fModPhase[1]);
      const float m = sineLookup(table, fModPhase[0]);
      const float fc = ((in[9][i] * in[10][i]) * m) + ((in[0][i] * in[1][i]) + in[2][i]);
      fCarPhase[0] = wrapPhase((fc * fInvSampleRate) + fCarPhase[1]);
      const float c = sineLookup(table, fCarPhase[0]);
      out[i] = (in[3][i] * in[4][i]) * c;
      fCarPhase[1] = fCarPhase[0];
      fModPhase[1] = fModPhase[0];
    }
  }
};

}  // namespace reference
