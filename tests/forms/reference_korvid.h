// korvid's voice written step by step, one sample at a time, with the
// library floor and the voice's mends for inputs outside its data model (a
// reset that truncates to neither 0 nor 1 holds the note; a position that
// is not a number or beyond 100 is taken as 100): the yardstick the
// optimised compute is compared against.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "tests/forms/reference_selvan.h"  // reference::wrapPhase, reference::sineLookup

namespace reference {

// in1 if in1 < (fElapsed[1] + 1), else the sum, picked as bits. Under
// denormals-are-zero a subnormal in1 that is picked stays subnormal with
// GCC; clang still turns the pick into a minimum instruction, in this
// reference and in the voice's forms alike, which stores the zero the
// subnormal reads as. No output depends on which: the count is read only as
// count + 1 and as the position's numerator, where the subnormal reads as
// zero too.
inline float lessOrSecond(float a, float b) {
  uint32_t ua, ub;
  std::memcpy(&ua, &a, sizeof ua);
  std::memcpy(&ub, &b, sizeof ub);
  volatile uint32_t picked = a < b ? ua : ub;
  const uint32_t r = picked;
  float v;
  std::memcpy(&v, &r, sizeof v);
  return v;
}

struct Korvid {
  const float* envelopes[9];  // ftbl0 .. ftbl8
  const float* sine;          // ftbl9
  int iRampSelect[2];
  int iRampCount[2];
  float fElapsedSelect[2];
  float fElapsed[2];
  float fInvSampleRate;
  float fModPhase[2];
  float fCarPhase[2];

  const float* envelopeFor(float v) const {
    const float* t = envelopes[0];
    for (int n = 7; n >= 0; --n)
      if (v == static_cast<float>(n)) t = envelopes[8 - n];
    return t;
  }

  static float envelopeValue(const float* t, int k, float w0, float w1) {
    if (k >= 100) return w0 * t[100];
    return (w0 * t[k]) + (w1 * t[k + 1]);
  }

  void compute(int count, float** inputs, float** outputs) {
    float* in[10];
    for (int k = 0; k < 10; ++k) in[k] = inputs[k];
    float* out = outputs[0];
    for (int i = 0; i < count; ++i) {
      const int s = (in[0][i] > -1.0f && in[0][i] < 1.0f) ? 0 : 1;
      iRampSelect[0] = (iRampCount[1] + 1) < 101 ? iRampCount[1] + 1 : 100;
      iRampCount[0] = iRampSelect[s];
      fElapsedSelect[0] = lessOrSecond(in[1][i], fElapsed[1] + 1.0f);
      fElapsed[0] = fElapsedSelect[s];
      const float p = fElapsed[0] / in[1][i];
      float x = 0.0f;
      if (!(0.0f > p)) {
        x = p * 100.0f;
        if (!(x <= 100.0f)) x = 100.0f;
      }
      const int k = static_cast<int>(x);
      const float w1 = x - std::floor(x);
      const float w0 = (std::floor(x) + 1.0f) - x;
      const float a = envelopeValue(envelopeFor(in[8][i]), k, w0, w1) * in[2][i];
      const float index =
          (envelopeValue(envelopeFor(in[9][i]), k, w0, w1) * (in[5][i] - in[6][i])) + in[6][i];
      const float f = in[3][i] * in[4][i];
      fModPhase[0] = wrapPhase(((in[7][i] * f) * fInvSampleRate) + fModPhase[1]);
      const float m = sineLookup(sine, fModPhase[0]);
      fCarPhase[0] =
          wrapPhase((((((m * in[7][i]) * index) + 1.0f) * f) * fInvSampleRate) + fCarPhase[1]);
      const float c = sineLookup(sine, fCarPhase[0]);
      const float gain = static_cast<float>(iRampCount[0]) * 0.01f;
      const float g = 0.0f > gain ? 0.0f : gain;
      out[i] = g * (c * a);
      fCarPhase[1] = fCarPhase[0];
      fModPhase[1] = fModPhase[0];
      fElapsed[1] = fElapsed[0];
      iRampCount[1] = iRampCount[0];
    }
  }
};

}  // namespace reference
