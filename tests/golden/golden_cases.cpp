#include "tests/golden/golden_cases.h"

#include <utility>

namespace golden {

float Signal::at(int i) const {
  float v = 0.0f;
  for (const Segment& s : segments) {
    if (s.from > i) break;
    v = s.value + s.slope * static_cast<float>(i - s.from);
  }
  return v;
}

namespace {

Signal constant(float v) {
  return Signal{{{0, v, 0.0f}}};
}
Signal ramp(float start, float slope) {
  return Signal{{{0, start, slope}}};
}
// Held values: each pair is (first sample, value).
Signal steps(std::initializer_list<std::pair<int, float>> held) {
  Signal s;
  for (const auto& h : held) s.segments.push_back({h.first, h.second, 0.0f});
  return s;
}
// 1 for `hold` samples at every multiple of `period` below `samples`, else 0.
Signal pulses(int period, int hold, int samples) {
  Signal s;
  for (int at = 0; at < samples; at += period) {
    s.segments.push_back({at, 1.0f, 0.0f});
    s.segments.push_back({at + hold, 0.0f, 0.0f});
  }
  return s;
}

// selvan~: a swept carrier, a ramped amplitude and a modulator with depth.
Case selvanBase(const std::string& name, float rate, int vector, int samples) {
  Case c{name, Voice::kSelvan, rate, vector, samples, {}};
  c.inlets[0] = ramp(220.0f, 0.05f);  // carrier, Hz
  c.inlets[1] = constant(1.0f);
  c.inlets[2] = constant(0.0f);
  c.inlets[3] = ramp(0.5f, -0.00002f);  // amplitude
  c.inlets[4] = constant(1.0f);
  c.inlets[5] = constant(110.0f);  // modulator, Hz
  c.inlets[6] = constant(1.0f);
  c.inlets[9] = constant(300.0f);  // depth, Hz
  c.inlets[10] = constant(1.0f);
  return c;
}

// korvid~: notes restarted every 2000 samples, envelopes over 1500.
Case korvidBase(const std::string& name, float rate, int vector, int samples) {
  Case c{name, Voice::kKorvid, rate, vector, samples, {}};
  c.inlets[0] = pulses(2000, 3, samples);
  c.inlets[1] = constant(1500.0f);
  c.inlets[2] = constant(0.8f);
  c.inlets[3] = ramp(330.0f, 0.01f);
  c.inlets[4] = constant(1.0f);
  c.inlets[5] = constant(5.0f);
  c.inlets[6] = constant(0.5f);
  c.inlets[7] = constant(2.0f);
  c.inlets[8] = constant(3.0f);
  c.inlets[9] = constant(5.0f);
  return c;
}

std::string rateName(float rate) {
  const int whole = static_cast<int>(rate);
  std::string name = std::to_string(whole);
  if (static_cast<float>(whole) != rate) name += "_75";  // only 22050.75 is fractional
  return name;
}

std::vector<Case> build() {
  std::vector<Case> all;
  const float rates[] = {8000.0f,  11025.0f, 22050.0f, 22050.75f, 32000.0f, 44100.0f,
                         48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f};
  const int vectors[] = {1, 7, 64, 4096};
  const float vectorRates[] = {8000.0f, 22050.75f, 44100.0f, 192000.0f};
  constexpr int kSamples = 9000;

  for (Voice voice : {Voice::kSelvan, Voice::kKorvid}) {
    const std::string prefix = voice == Voice::kSelvan ? "selvan" : "korvid";
    const auto base = voice == Voice::kSelvan ? selvanBase : korvidBase;
    for (float rate : rates) {
      all.push_back(base(prefix + "_rate_" + rateName(rate), rate, 64, kSamples));
    }
    for (float rate : vectorRates) {
      for (int vector : vectors) {
        if (vector == 64) continue;  // in the rate cases above
        all.push_back(base(prefix + "_rate_" + rateName(rate) + "_vector_" + std::to_string(vector),
                           rate, vector, kSamples));
      }
    }
  }

  // selvan~ scenarios at 44100 Hz.
  auto selvan = [&](const std::string& name, int vector = 64) -> Case& {
    all.push_back(selvanBase("selvan_" + name, 44100.0f, vector, 12000));
    return all.back();
  };
  {
    Case& c = selvan("slow_modulator");
    c.inlets[5] = constant(0.25f);
    c.inlets[9] = constant(2000.0f);
  }
  {
    Case& c = selvan("fast_modulator", 7);
    c.inlets[5] = constant(7000.0f);
    c.inlets[9] = constant(5000.0f);
  }
  selvan("negative_carrier").inlets[0] = constant(-440.0f);
  selvan("negative_modulator").inlets[5] = constant(-330.0f);
  {
    Case& c = selvan("carrier_through_zero", 1);
    c.inlets[0] = ramp(-3000.0f, 0.5f);
  }
  {
    Case& c = selvan("depth_sweep", 4096);
    c.inlets[9] = ramp(0.0f, 2.0f);
  }
  {
    Case& c = selvan("above_half_rate");
    c.inlets[0] = steps({{0, 30000.0f}, {4000, 50000.0f}, {8000, -90000.0f}});
  }
  {
    Case& c = selvan("offsets_and_scales", 7);
    c.inlets[1] = constant(0.5f);
    c.inlets[2] = constant(100.0f);
    c.inlets[4] = steps({{0, 1.0f}, {3000, -2.0f}, {6000, 0.0f}, {9000, 0.25f}});
    c.inlets[6] = constant(3.0f);
    c.inlets[7] = constant(-12.5f);
    c.inlets[8] = ramp(0.0f, 0.01f);
    c.inlets[10] = steps({{0, 1.0f}, {5000, -1.0f}});
  }

  // korvid~ scenarios at 44100 Hz.
  auto korvid = [&](const std::string& name, int vector = 64, int samples = 12000) -> Case& {
    all.push_back(korvidBase("korvid_" + name, 44100.0f, vector, samples));
    return all.back();
  };
  // Every pair of envelope selectors: one case per amplitude selector, in
  // which the index selector takes 0 to 8, each for a note of 400 samples.
  for (int amp = 0; amp <= 8; ++amp) {
    Case& c = korvid("selectors_" + std::to_string(amp), 64, 9 * 400);
    c.inlets[0] = pulses(400, 1, 9 * 400);
    c.inlets[1] = constant(300.0f);
    c.inlets[8] = constant(static_cast<float>(amp));
    Signal index;
    for (int k = 0; k <= 8; ++k) index.segments.push_back({400 * k, float(k), 0.0f});
    c.inlets[9] = index;
  }
  {
    // Values that pick the default table: not whole, negative, 8 and above.
    Case& c = korvid("selectors_off_the_list", 7);
    c.inlets[8] = steps({{0, 2.5f}, {2000, -1.0f}, {4000, 8.0f}, {6000, -0.0f}, {8000, 9.0f}});
    c.inlets[9] = steps({{0, 7.0f}, {3000, 0.5f}, {7000, 100.0f}});
  }
  {
    // Resets held for several samples, irregular, with values that truncate
    // to 0 (0.7, -0.5) and to 1 (1.9).
    Case& c = korvid("resets", 1);
    c.inlets[0] = steps({{0, 1.0f},
                         {10, 0.0f},
                         {700, 1.9f},
                         {705, 0.7f},
                         {2500, 1.0f},
                         {2501, -0.5f},
                         {5000, 1.0f},
                         {5200, 0.0f}});
  }
  {
    // The duration drops below the elapsed count (the envelopes jump to
    // their end), then rises again (the note continues), then is fractional.
    Case& c = korvid("duration_changes");
    c.inlets[0] = steps({{0, 0.0f}, {6000, 1.0f}, {6002, 0.0f}});
    c.inlets[1] = steps({{0, 4000.0f}, {1000, 300.0f}, {1500, 8000.0f}, {6000, 333.3f}});
  }
  {
    Case& c = korvid("duration_ramp", 4096);
    c.inlets[1] = ramp(100.0f, 0.5f);
  }
  korvid("negative_carrier").inlets[3] = constant(-330.0f);
  korvid("negative_scale", 7).inlets[4] = constant(-1.5f);
  korvid("slow_modulator").inlets[7] = constant(0.001f);
  {
    Case& c = korvid("fast_modulator");
    c.inlets[7] = constant(11.5f);
    c.inlets[5] = constant(20.0f);
  }
  {
    Case& c = korvid("index_bounds_swapped");
    c.inlets[5] = constant(-2.0f);
    c.inlets[6] = ramp(8.0f, -0.001f);
  }
  {
    Case& c = korvid("amplitude_sweep", 1);
    c.inlets[2] = ramp(-1.0f, 0.0002f);
  }
  return all;
}

}  // namespace

const std::vector<Case>& cases() {
  static const std::vector<Case> all = build();
  return all;
}

}  // namespace golden
