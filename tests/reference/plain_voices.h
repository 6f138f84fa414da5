// A second, deliberately plain statement of the two voices, their sine table
// and korvid's envelope tables: one sample at a time, one rounded float
// operation at a time, in the order the voice rules give. It shares no code
// with the processors, so the tests can hold them against it bit for bit.
//
// Where the rules leave a case open, this follows the project's choices:
// a wrapped phase that is not below 1 (exactly 1.0, or not a number) is
// stored as 0 and reads entry 0; every reset value that does not truncate
// to 0 holds the note; the envelope position is clamped into 0 to 100, a
// position that is not a number counting as 100.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plain {

constexpr int kSineEntries = 65537;
constexpr int kEnvelopeEntries = 101;

// 2 pi / 65536 in single precision, given by its bit pattern.
inline float sineStep() {
  const std::uint32_t bits = 0x38C90FDBu;
  float c;
  std::memcpy(&c, &bits, sizeof c);
  return c;
}

// Entry i = the single-precision sine of float(i) * c, the product rounded
// before the sine. The sine is the correctly rounded one, taken here from
// the long double sine: a C library's sinf may be one unit off in places.
inline std::vector<float> sineTable() {
  std::vector<float> table(kSineEntries);
  const float c = sineStep();
  for (int i = 0; i < kSineEntries; ++i) {
    const float x = static_cast<float>(i) * c;
    table[i] = static_cast<float>(std::sin(static_cast<long double>(x)));
  }
  return table;
}

// The value with its bits as they are, through an integer, so that no
// floating-point instruction touches it.
inline float copyOf(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  volatile std::uint32_t kept = u;
  u = kept;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// One oscillator step: advance the pair by increment d, read the table.
inline float oscillatorStep(const std::vector<float>& table, float d, float pair[2]) {
  const float t = d + pair[1];
  float phase = t - std::floor(t);
  if (!(phase < 1.0f)) phase = 0.0f;  // 1.0 after rounding, or not a number
  pair[0] = phase;
  const float x = phase * 65536.0f;
  const int k = static_cast<int>(x);
  const float f = x - std::floor(x);
  return table[k] + ((table[k + 1] - table[k]) * f);
}

// ---- korvid's envelope tables ----

enum class Form { Rising, Falling, Factored, Zero };

// One breakpoint segment: closed range [x0, x1] and the constants of its form.
// Rising uses (a = slope, c = y0); falling uses (a = delta, b = r, c = y0);
// factored uses (a = delta, b = r).
struct Segment {
  int x0, x1;
  Form form;
  float a, b, c;
};

inline float segmentValue(const Segment& s, int i) {
  const float d = static_cast<float>(i - s.x0);
  switch (s.form) {
    case Form::Rising:
      return (d * s.a) + s.c;
    case Form::Falling:
      return ((d * s.a) * s.b) + s.c;
    case Form::Factored:
      return ((d * s.a) + 1.0f) * s.b;
    case Form::Zero:
      break;
  }
  return 0.0f;
}

inline std::vector<float> envelopeTable(const std::vector<Segment>& segments) {
  std::vector<float> table(kEnvelopeEntries);
  for (int i = 0; i < kEnvelopeEntries; ++i) {
    float candidate = 0.0f;
    for (const Segment& s : segments)
      if (s.x0 <= i && i <= s.x1) candidate = segmentValue(s, i);
    table[i] = candidate;
  }
  return table;
}

constexpr Form R = Form::Rising;
constexpr Form F = Form::Falling;
constexpr Form X = Form::Factored;
constexpr Form Z = Form::Zero;

// The nine shapes, segment by segment, constants as written decimals.
inline std::vector<std::vector<Segment>> envelopeSegments() {
  return {
      // ftbl0
      {{0, 11, F, -0.5f, 0.09090909f, 1.0f},
       {11, 25, F, -0.25f, 0.07142857f, 0.5f},
       {25, 50, F, -0.15f, 0.04f, 0.25f},
       {50, 75, F, -0.05f, 0.04f, 0.1f},
       {75, 100, F, -0.05f, 0.04f, 0.05f}},
      // ftbl1
      {{0, 15, R, 0.006666667f, 0, 0.0f},
       {15, 30, R, 0.02666667f, 0, 0.1f},
       {30, 40, R, 0.045f, 0, 0.5f},
       {40, 50, R, 0.005f, 0, 0.95f},
       {50, 60, F, -0.04f, 0.1f, 1.0f},
       {60, 70, F, -0.46f, 0.1f, 0.96f},
       {70, 85, F, -0.4f, 0.06666667f, 0.5f},
       {85, 100, F, -0.1f, 0.06666667f, 0.1f}},
      // ftbl2
      {{0, 5, F, -0.9f, 0.2f, 1.0f},
       {5, 10, F, -0.08f, 0.2f, 0.1f},
       {10, 25, F, -0.02f, 0.06666667f, 0.02f},
       {25, 100, Z, 0, 0, 0}},
      // ftbl3
      {{0, 12, F, -0.25f, 0.08333333f, 1.0f},
       {12, 25, R, 0.01923077f, 0, 0.75f},
       {25, 50, F, -0.75f, 0.04f, 1.0f},
       {50, 75, F, -0.2f, 0.04f, 0.25f},
       {75, 100, F, -0.05f, 0.04f, 0.05f}},
      // ftbl4
      {{0, 13, R, 0.03846154f, 0, 0.0f},
       {13, 30, R, 0.02941176f, 0, 0.5f},
       {30, 60, F, -0.8f, 0.03333333f, 1.0f},
       {60, 75, F, -0.16f, 0.06666667f, 0.2f},
       {75, 100, X, -0.04f, 0.04f, 0}},
      // ftbl5
      {{0, 10, R, 0.002f, 0, 0.0f},
       {10, 15, R, 0.016f, 0, 0.02f},
       {15, 25, R, 0.04f, 0, 0.1f},
       {25, 30, R, 0.09f, 0, 0.5f},
       {30, 33, R, 0.01666667f, 0, 0.95f},
       {33, 100, F, -0.05f, 0.01492537f, 1.0f}},
      // ftbl6
      {{0, 10, R, 0.002f, 0, 0.0f},
       {10, 15, R, 0.016f, 0, 0.02f},
       {15, 25, R, 0.04f, 0, 0.1f},
       {25, 30, R, 0.09f, 0, 0.5f},
       {30, 33, R, 0.01666667f, 0, 0.95f},
       {33, 85, F, -0.05f, 0.01923077f, 1.0f},
       {85, 90, F, -0.05f, 0.2f, 0.95f},
       {90, 95, F, -0.85f, 0.2f, 0.9f},
       {95, 100, F, -0.05f, 0.2f, 0.05f}},
      // ftbl7
      {{0, 20, R, 0.025f, 0, 0.5f},
       {20, 50, F, -0.9f, 0.03333333f, 1.0f},
       {50, 75, F, -0.08f, 0.04f, 0.1f},
       {75, 100, F, -0.02f, 0.04f, 0.02f}},
      // ftbl8
      {{0, 25, F, -0.75f, 0.04f, 1.0f},
       {25, 50, F, -0.15f, 0.04f, 0.25f},
       {50, 75, F, -0.05f, 0.04f, 0.1f},
       {75, 100, F, -0.05f, 0.04f, 0.05f}},
  };
}

// ---- korvid voice ----

struct KorvidTables {
  std::vector<std::vector<float>> envelope;  // ftbl0 .. ftbl8
  std::vector<float> sine;                   // ftbl9
};

inline KorvidTables korvidTables() {
  KorvidTables t;
  for (const auto& segments : envelopeSegments()) t.envelope.push_back(envelopeTable(segments));
  t.sine = sineTable();
  return t;
}

struct Korvid {
  const KorvidTables* tables;
  int iSampleRate;
  int iRampSelect[2];
  int iRampCount[2];
  float fElapsedSelect[2];
  float fElapsed[2];
  float fInvSampleRate;
  float fModPhase[2];
  float fCarPhase[2];

  Korvid(const KorvidTables& t, int rate) : tables(&t) {
    iSampleRate = rate;
    iRampSelect[0] = 0;  // written by every sample before it is read
    iRampSelect[1] = 0;
    iRampCount[0] = iRampCount[1] = 0;
    fElapsedSelect[0] = 0.0f;  // likewise
    fElapsedSelect[1] = 0.0f;
    fElapsed[0] = fElapsed[1] = 0.0f;
    fInvSampleRate = 1.0f / static_cast<float>(rate);
    fModPhase[0] = fModPhase[1] = 0.0f;
    fCarPhase[0] = fCarPhase[1] = 0.0f;
  }

  // Selector value to table: later exact matches replace earlier ones.
  const std::vector<float>& tableOf(float v) const {
    const auto& e = tables->envelope;
    const std::vector<float>* pick = &e[0];
    if (v == 7.0f) pick = &e[1];
    if (v == 6.0f) pick = &e[2];
    if (v == 5.0f) pick = &e[3];
    if (v == 4.0f) pick = &e[4];
    if (v == 3.0f) pick = &e[5];
    if (v == 2.0f) pick = &e[6];
    if (v == 1.0f) pick = &e[7];
    if (v == 0.0f) pick = &e[8];
    return *pick;
  }

  static float envelopeValue(const std::vector<float>& T, int k, float w0, float w1) {
    if (k == 100) return w0 * T[100];
    return (w0 * T[k]) + (w1 * T[k + 1]);
  }

  // in[K] points at input K (inputs 0 to 9 are read), out at the output.
  void compute(int count, float* const* in, float* out) {
    for (int i = 0; i < count; ++i) {
      const float in0 = in[0][i], in1 = in[1][i], in2 = in[2][i], in3 = in[3][i], in4 = in[4][i],
                  in5 = in[5][i], in6 = in[6][i], in7 = in[7][i], in8 = in[8][i], in9 = in[9][i];
      // 1. Reset selector: only a value that truncates to 0 lets the note run.
      const int s = (std::isfinite(in0) && std::trunc(in0) == 0.0f) ? 0 : 1;
      // 2. Ramp counter.
      const int sum = iRampCount[1] + 1;
      iRampSelect[0] = (sum < 101) ? sum : 100;
      iRampCount[0] = iRampSelect[s];
      // 3. Elapsed count.
      // The pick copies the bits of in1 or of the sum: a minimum instruction
      // would read a subnormal in1 as 0 under denormals-are-zero.
      const float next = fElapsed[1] + 1.0f;
      fElapsedSelect[0] = (in1 < next) ? copyOf(in1) : copyOf(next);
      fElapsed[0] = fElapsedSelect[s];
      // 4. Envelope position, clamped into 0..100 (not a number: 100).
      const float p = fElapsed[0] / in1;
      float x;
      if (std::isnan(p)) {
        x = 100.0f;
      } else if (0.0f > p) {
        x = 0.0f;
      } else {
        x = p * 100.0f;
        if (x > 100.0f) x = 100.0f;
      }
      const int k = static_cast<int>(x);
      // 5. Weights.
      const float w1 = x - std::floor(x);
      const float w0 = (std::floor(x) + 1.0f) - x;
      // 6-9. Envelopes.
      const float A = envelopeValue(tableOf(in8), k, w0, w1) * in2;
      const float I = (envelopeValue(tableOf(in9), k, w0, w1) * (in5 - in6)) + in6;
      // 10-12. Oscillators.
      const float f = in3 * in4;
      const float m = oscillatorStep(tables->sine, (in7 * f) * fInvSampleRate, fModPhase);
      const float c =
          oscillatorStep(tables->sine, ((((m * in7) * I) + 1.0f) * f) * fInvSampleRate, fCarPhase);
      // 13. Ramp gain.
      float g = static_cast<float>(iRampCount[0]) * 0.01f;
      if (g < 0.0f) g = 0.0f;
      // 14. Output.
      out[i] = g * (c * A);
      // 15. End of sample.
      fCarPhase[1] = fCarPhase[0];
      fModPhase[1] = fModPhase[0];
      fElapsed[1] = fElapsed[0];
      iRampCount[1] = iRampCount[0];
    }
  }
};

// ---- selvan voice ----

struct Selvan {
  const std::vector<float>* sine;
  int iSampleRate;
  float fInvSampleRate;
  float fModPhase[2];
  float fCarPhase[2];

  Selvan(const std::vector<float>& table, int rate) : sine(&table) {
    iSampleRate = rate;
    fInvSampleRate = 1.0f / static_cast<float>(rate);
    fModPhase[0] = fModPhase[1] = 0.0f;
    fCarPhase[0] = fCarPhase[1] = 0.0f;
  }

  void compute(int count, float* const* in, float* out) {
    for (int i = 0; i < count; ++i) {
      const float in0 = in[0][i], in1 = in[1][i], in2 = in[2][i], in3 = in[3][i], in4 = in[4][i],
                  in5 = in[5][i], in6 = in[6][i], in7 = in[7][i], in8 = in[8][i], in9 = in[9][i],
                  in10 = in[10][i];
      const float fm = (in5 * in6) + (in7 + in8);
      const float m = oscillatorStep(*sine, fm * fInvSampleRate, fModPhase);
      const float fc = ((in9 * in10) * m) + ((in0 * in1) + in2);
      const float c = oscillatorStep(*sine, fc * fInvSampleRate, fCarPhase);
      out[i] = (in3 * in4) * c;
      fCarPhase[1] = fCarPhase[0];
      fModPhase[1] = fModPhase[0];
    }
  }
};

}  // namespace plain
