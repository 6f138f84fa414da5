#include "voices/korvid/envelope_tables.h"

namespace korvid {

namespace {

enum class Form { kRising, kFalling, kFactored, kZero };

// One linear piece over the closed range of positions x0..x1. The constants
// are single-precision literals as written, not exact ratios: the ratios
// round differently in the last bit of some entries.
struct Segment {
  int x0;
  int x1;
  Form form;
  float a;  // rising: slope s; falling, factored: change over the segment
  float b;  // rising: start value; falling, factored: 1 / length
  float c;  // falling: start value
};

constexpr Segment rising(int x0, int x1, float s, float y0) {
  return {x0, x1, Form::kRising, s, y0, 0.0f};
}
constexpr Segment falling(int x0, int x1, float delta, float r, float y0) {
  return {x0, x1, Form::kFalling, delta, r, y0};
}
constexpr Segment factored(int x0, int x1, float delta, float r) {
  return {x0, x1, Form::kFactored, delta, r, 0.0f};
}
constexpr Segment zero(int x0, int x1) {
  return {x0, x1, Form::kZero, 0.0f, 0.0f, 0.0f};
}

// A steep and then slower decay.
constexpr Segment kEnv0[] = {
    falling(0, 11, -0.5f, 0.09090909f, 1.0f), falling(11, 25, -0.25f, 0.07142857f, 0.5f),
    falling(25, 50, -0.15f, 0.04f, 0.25f),    falling(50, 75, -0.05f, 0.04f, 0.1f),
    falling(75, 100, -0.05f, 0.04f, 0.05f),
};
// A rise to 1 at 50 and a fall back to 0.
constexpr Segment kEnv1[] = {
    rising(0, 15, 0.006666667f, 0.0f),
    rising(15, 30, 0.02666667f, 0.1f),
    rising(30, 40, 0.045f, 0.5f),
    rising(40, 50, 0.005f, 0.95f),
    falling(50, 60, -0.04f, 0.1f, 1.0f),
    falling(60, 70, -0.46f, 0.1f, 0.96f),
    falling(70, 85, -0.4f, 0.06666667f, 0.5f),
    falling(85, 100, -0.1f, 0.06666667f, 0.1f),
};
// A very short decay, silent from 25 on.
constexpr Segment kEnv2[] = {
    falling(0, 5, -0.9f, 0.2f, 1.0f),
    falling(5, 10, -0.08f, 0.2f, 0.1f),
    falling(10, 25, -0.02f, 0.06666667f, 0.02f),
    zero(25, 100),
};
// A dip to 0.75, a swell back to 1 at 25 and a decay.
constexpr Segment kEnv3[] = {
    falling(0, 12, -0.25f, 0.08333333f, 1.0f), rising(12, 25, 0.01923077f, 0.75f),
    falling(25, 50, -0.75f, 0.04f, 1.0f),      falling(50, 75, -0.2f, 0.04f, 0.25f),
    falling(75, 100, -0.05f, 0.04f, 0.05f),
};
// A rise to 1 at 30 and a decay; the last piece is formed as
// ((d * delta) + 1) * r, its start value being equal to r.
constexpr Segment kEnv4[] = {
    rising(0, 13, 0.03846154f, 0.0f),          rising(13, 30, 0.02941176f, 0.5f),
    falling(30, 60, -0.8f, 0.03333333f, 1.0f), falling(60, 75, -0.16f, 0.06666667f, 0.2f),
    factored(75, 100, -0.04f, 0.04f),
};
// A rise to 1 at 33 and a slow sag to 0.95 at the end.
constexpr Segment kEnv5[] = {
    rising(0, 10, 0.002f, 0.0f),        rising(10, 15, 0.016f, 0.02f),
    rising(15, 25, 0.04f, 0.1f),        rising(25, 30, 0.09f, 0.5f),
    rising(30, 33, 0.01666667f, 0.95f), falling(33, 100, -0.05f, 0.01492537f, 1.0f),
};
// The same rise, a sag to 0.95 at 85, then a release to 0.
constexpr Segment kEnv6[] = {
    rising(0, 10, 0.002f, 0.0f),           rising(10, 15, 0.016f, 0.02f),
    rising(15, 25, 0.04f, 0.1f),           rising(25, 30, 0.09f, 0.5f),
    rising(30, 33, 0.01666667f, 0.95f),    falling(33, 85, -0.05f, 0.01923077f, 1.0f),
    falling(85, 90, -0.05f, 0.2f, 0.95f),  falling(90, 95, -0.85f, 0.2f, 0.9f),
    falling(95, 100, -0.05f, 0.2f, 0.05f),
};
// A start at 0.5, a rise to 1 at 20 and a decay.
constexpr Segment kEnv7[] = {
    rising(0, 20, 0.025f, 0.5f),
    falling(20, 50, -0.9f, 0.03333333f, 1.0f),
    falling(50, 75, -0.08f, 0.04f, 0.1f),
    falling(75, 100, -0.02f, 0.04f, 0.02f),
};
// An even fall to 0.25 at 25, then the same pieces as envelope 0.
constexpr Segment kEnv8[] = {
    falling(0, 25, -0.75f, 0.04f, 1.0f),
    falling(25, 50, -0.15f, 0.04f, 0.25f),
    falling(50, 75, -0.05f, 0.04f, 0.1f),
    falling(75, 100, -0.05f, 0.04f, 0.05f),
};

struct Envelope {
  const Segment* segments;
  int count;
};

template <int N>
constexpr Envelope envelope(const Segment (&segments)[N]) {
  return {segments, N};
}

constexpr Envelope kEnvelopes[kEnvelopeCount] = {
    envelope(kEnv0), envelope(kEnv1), envelope(kEnv2), envelope(kEnv3), envelope(kEnv4),
    envelope(kEnv5), envelope(kEnv6), envelope(kEnv7), envelope(kEnv8),
};

// Single precision, each operation rounded, in exactly this grouping.
float segmentValue(const Segment& s, int i) {
  const float d = static_cast<float>(i - s.x0);
  switch (s.form) {
    case Form::kRising:
      return (d * s.a) + s.b;
    case Form::kFalling:
      return ((d * s.a) * s.b) + s.c;
    case Form::kFactored:
      return ((d * s.a) + 1.0f) * s.b;
    case Form::kZero:
      break;
  }
  return 0.0f;
}

}  // namespace

void fillEnvelopeTable(int envelope, float* table) {
  const Envelope& env = kEnvelopes[envelope];
  for (int i = 0; i < kEnvelopeSize; ++i) {
    // Every segment covering i overwrites the candidate, so at a shared
    // breakpoint the segment that starts there wins and the entry is the
    // breakpoint's value exactly.
    float value = 0.0f;
    for (int n = 0; n < env.count; ++n) {
      const Segment& s = env.segments[n];
      if (s.x0 <= i && i <= s.x1) value = segmentValue(s, i);
    }
    table[i] = value;
  }
}

}  // namespace korvid
