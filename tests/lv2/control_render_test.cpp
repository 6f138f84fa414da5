// The control variants under the lilv host against the processors: selvan's
// controls held through each block and changed between blocks, korvid's
// MIDI notes starting on their exact frames. The oracle builds the inputs
// the plugins are documented to feed and runs one compute over them.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bridges/lv2/control_ports.h"
#include "tests/lv2/atom_sequence.h"
#include "tests/lv2/default_controls.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/render_support.h"
#include "tests/support/bits.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace {

constexpr int kRate = 48000;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// ---- selvan -----------------------------------------------------------

// The controls for block number b: the defaults, then new values every
// few blocks, out-of-range ones and a NaN among them.
Controls selvanControlsFor(int b) {
  Controls c = selvanDefaults();
  if (b % 3 == 1) {
    c[selvan::kCarFreq] = 330.5f;
    c[selvan::kDepth] = 400.0f;
    c[selvan::kModScale] = 0.5f;
  } else if (b % 3 == 2) {
    c[selvan::kAmp] = 7.0f;          // above the range: 1
    c[selvan::kCarFreq] = kNaN;      // not a number: the default
    c[selvan::kModOffsetA] = -1e9f;  // below the range
    c[selvan::kCarOffset] = 12.25f;
  }
  return c;
}

class SelvanControls : public ::testing::TestWithParam<int> {
 protected:
  LilvHost host;
};

TEST_P(SelvanControls, HoldsEachBlocksControlsAsConstantSignals) {
  constexpr int kLength = 20000;
  PluginInstance plugin(host, "selvan", kRate, GetParam());
  ASSERT_TRUE(plugin.valid());
  Controls live{};
  for (uint32_t p = 0; p < live.size(); ++p) plugin.connect(p, &live[p]);
  std::vector<float> out(kLength, 0.0f);
  Signals in;
  for (auto& v : in) v.assign(kLength, 0.0f);
  int block = 0;
  {
    WithoutFlushToZero clear;
    forEachBlock(kLength, [&](int pos, int n) {
      live = selvanControlsFor(block++);
      for (int p = 0; p < selvan_port::kControls; ++p) {
        const movra_lv2::PortInfo& info = selvanControls().ports[p];
        const float v = movra_lv2::controlValue(info, live[p]);
        for (int i = pos; i < pos + n; ++i) in[info.inlet][i] = v;
      }
      plugin.connect(selvan_port::kOut, out.data() + pos);
      plugin.run(n);
    });
  }
  expectSameBits(oracleRender<selvan::mydsp>(kRate, in), out);
}

INSTANTIATE_TEST_SUITE_P(Lv2, SelvanControls, ::testing::Values(0, 64, 4097), [](const auto& info) {
  return info.param ? "MaxBlock" + std::to_string(info.param) : std::string("NoMaxBlock");
});

// The control values that reach the voice: clamped, NaN as the default,
// integer ports rounded.
TEST(Lv2ControlValue, ClampsAndRounds) {
  const movra_lv2::PortInfo& amp = selvanControls().ports[selvan::kAmp];
  const movra_lv2::PortInfo& shape = korvidControls().ports[korvid_port::kAmpShape];
  struct Case {
    const movra_lv2::PortInfo* port;
    float raw;
    float expected;
  } cases[] = {
      {&amp, 0.25f, 0.25f}, {&amp, -1.0f, 0.0f},   {&amp, 3.0f, 1.0f},
      {&amp, kNaN, 0.5f},   {&shape, 2.4f, 2.0f},  {&shape, 2.5f, 3.0f},
      {&shape, 9.0f, 8.0f}, {&shape, -0.4f, 0.0f}, {&shape, kNaN, 4.0f},
  };
  for (const Case& c : cases) {
    EXPECT_BITS_EQ(c.expected, movra_lv2::controlValue(*c.port, c.raw))
        << c.port->symbol << " " << c.raw;
  }
}

// The defaults make sound at once: a fresh instance's first block is not
// silent.
TEST(Lv2Defaults, SelvanSoundsAtOnce) {
  LilvHost host;
  PluginInstance plugin(host, "selvan", kRate, 512);
  ASSERT_TRUE(plugin.valid());
  Controls c = selvanDefaults();
  for (uint32_t p = 0; p < c.size(); ++p) plugin.connect(p, &c[p]);
  std::vector<float> out(512, 0.0f);
  plugin.connect(selvan_port::kOut, out.data());
  fpmode::Scoped mode;
  plugin.run(512);
  float peak = 0.0f;
  for (float v : out) peak = std::fmax(peak, std::fabs(v));
  EXPECT_GT(peak, 0.1f);
}

// ---- korvid -----------------------------------------------------------

namespace kp = korvid_port;
struct Midi {
  int frame;  // from the start of the render
  uint8_t status, data1, data2;
};

// The inputs korvid's instrument is documented to feed: before the first
// note and after "all sound off" the reset is held at 1; a note-on sets the
// carrier to its equal-tempered frequency and the amplitude to the control
// times velocity / 127, and puts a reset of 1 on its own frame; note-off
// changes nothing.
Signals korvidInputs(int length, const std::vector<Midi>& events,
                     const std::vector<std::pair<int, KorvidControls>>& controlsFrom,
                     int rate = kRate) {
  Signals in;
  for (auto& v : in) v.assign(length, 0.0f);
  bool silent = true;
  float carrier = 0.0f, velocity = 0.0f;
  size_t e = 0, c = 0;
  KorvidControls ctl = korvidDefaults();
  for (int i = 0; i < length; ++i) {
    while (c < controlsFrom.size() && controlsFrom[c].first <= i) ctl = controlsFrom[c++].second;
    bool pulse = false;
    for (; e < events.size() && events[e].frame == i; ++e) {
      const Midi& m = events[e];
      if ((m.status & 0xF0) == 0x90 && m.data2 > 0) {
        carrier = static_cast<float>(440.0 * std::pow(2.0, (m.data1 - 69) / 12.0));
        velocity = static_cast<float>(m.data2) / 127.0f;
        silent = false;
        pulse = true;
      } else if ((m.status & 0xF0) == 0xB0 && m.data1 == 120) {
        silent = true;
        pulse = false;
      }
    }
    in[korvid::kReset][i] = (pulse || silent) ? 1.0f : 0.0f;
    auto v = [&](int port) {
      return movra_lv2::controlValue(korvidControls().ports[port], ctl[port]);
    };
    in[korvid::kDuration][i] = v(kp::kDur) * static_cast<float>(rate);
    in[korvid::kAmplitude][i] = v(kp::kAmp) * velocity;
    in[korvid::kCarrier][i] = carrier;
    in[korvid::kCarrierScale][i] = v(kp::kFreqScale);
    in[korvid::kIndexHigh][i] = v(kp::kIndexHigh);
    in[korvid::kIndexLow][i] = v(kp::kIndexLow);
    in[korvid::kRatio][i] = v(kp::kRatio);
    in[korvid::kAmpSelector][i] = v(kp::kAmpShape);
    in[korvid::kIndexSelector][i] = v(kp::kIndexShape);
  }
  return in;
}

// Runs the instrument through `blocks` (lengths), each block getting the
// events that fall in it and the controls in force at its start.
std::vector<float> renderKorvid(LilvHost& host, int maxBlock, const std::vector<int>& blocks,
                                const std::vector<Midi>& events,
                                const std::vector<std::pair<int, KorvidControls>>& controlsFrom,
                                double rate = kRate) {
  int length = 0;
  for (int n : blocks) length += n;
  std::vector<float> out(length, 0.0f);
  PluginInstance plugin(host, "korvid", rate, maxBlock);
  EXPECT_TRUE(plugin.valid());
  if (!plugin.valid()) return out;
  KorvidControls live = korvidDefaults();
  for (uint32_t p = 0; p < live.size(); ++p) plugin.connect(p, &live[p]);
  MidiSequence seq(host.map(LV2_ATOM__Sequence), host.map(LV2_MIDI__MidiEvent));
  plugin.connect(kp::kMidi, seq.get());
  WithoutFlushToZero clear;
  int pos = 0;
  size_t c = 0;
  for (int n : blocks) {
    while (c < controlsFrom.size() && controlsFrom[c].first <= pos) live = controlsFrom[c++].second;
    seq.clear();
    for (const Midi& m : events) {
      if (m.frame >= pos && m.frame < pos + n) seq.add(m.frame - pos, m.status, m.data1, m.data2);
    }
    plugin.connect(kp::kOut, out.data() + pos);
    plugin.run(n);
    pos += n;
  }
  return out;
}

std::vector<int> patternBlocks(int length) {
  std::vector<int> blocks;
  forEachBlock(length, [&](int, int n) { blocks.push_back(n); });
  return blocks;
}

// With its defaults a note sounds at once.
TEST(Lv2Defaults, KorvidSoundsOnTheFirstNote) {
  LilvHost host;
  const std::vector<float> out = renderKorvid(host, 512, {4800}, {{0, 0x90, 69, 100}}, {});
  float peak = 0.0f;
  for (float v : out) peak = std::fmax(peak, std::fabs(v));
  EXPECT_GT(peak, 0.1f);
}

class KorvidMidi : public ::testing::TestWithParam<int> {
 protected:
  LilvHost host;
};

// Notes on the first frame of a block, in the middle of one, on the last
// frame of one, two on one frame, a retrigger while a note sounds, note-offs
// and a note-on of velocity 0 (both ignored), a controller 120 that
// silences, and control changes between blocks.
TEST_P(KorvidMidi, NotesStartOnTheirFramesBitForBit) {
  const std::vector<int> blocks = patternBlocks(30000);
  std::vector<int> starts;  // where each block starts
  int pos = 0;
  for (int n : blocks) {
    starts.push_back(pos);
    pos += n;
  }
  const std::vector<Midi> events = {
      {starts[6], 0x90, 69, 100},         // first frame of the 1000-frame block
      {starts[6] + 417, 0x80, 69, 0},     // note-off: ignored
      {starts[7] + 1500, 0x91, 60, 64},   // retrigger mid-block, channel 2
      {starts[7] + 1500, 0x90, 72, 127},  // same frame: this one wins
      {starts[7] + 4096, 0x90, 57, 30},   // last frame of the 4097 block
      {starts[10] + 5, 0x90, 81, 0},      // velocity 0: a note-off
      {starts[11] + 100, 0xB0, 120, 0},   // all sound off
      {starts[11] + 200, 0x90, 64, 90},
  };
  KorvidControls changed = korvidDefaults();
  changed[kp::kDur] = 0.05f;
  changed[kp::kAmpShape] = 6.0f;
  changed[kp::kIndexShape] = 2.6f;  // an integer port: rounded to 3
  changed[kp::kRatio] = 2.0f;
  KorvidControls wild = korvidDefaults();
  wild[kp::kDur] = -4.0f;  // below the range: the shortest duration
  wild[kp::kAmp] = kNaN;
  const std::vector<std::pair<int, KorvidControls>> controls = {
      {starts[9], changed}, {starts[12], wild}, {starts[14], korvidDefaults()}};

  const std::vector<float> out = renderKorvid(host, GetParam(), blocks, events, controls);
  const std::vector<float> expected =
      oracleRender<korvid::mydsp>(kRate, korvidInputs(pos, events, controls));
  expectSameBits(expected, out);

  // Silent until the first note; its frame is still 0 (the reset pulse),
  // the next one sounds.
  for (int i = 0; i <= starts[6]; ++i) ASSERT_EQ(out[i], 0.0f) << "frame " << i;
  EXPECT_NE(out[starts[6] + 1], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Lv2, KorvidMidi, ::testing::Values(0, 64, 8192), [](const auto& info) {
  return info.param ? "MaxBlock" + std::to_string(info.param) : std::string("NoMaxBlock");
});

// Note-off and velocity-0 note-on leave the sound exactly as it was.
TEST(KorvidMidiOff, NoteOffChangesNothing) {
  LilvHost host;
  const std::vector<int> blocks = {128, 128, 128, 128};
  const std::vector<Midi> on = {{10, 0x90, 62, 80}};
  const std::vector<Midi> onOff = {{10, 0x90, 62, 80}, {130, 0x80, 62, 64}, {300, 0x90, 62, 0}};
  expectSameBits(renderKorvid(host, 128, blocks, on, {}),
                 renderKorvid(host, 128, blocks, onOff, {}));
}

// The note number sets the carrier: A4 is 440 Hz and the octaves of A are
// exact; the velocity scales the amplitude.
TEST(KorvidMidiPitch, EqualTemperamentFromA440) {
  struct Case {
    int note;
    float hz;
  } cases[] = {{69, 440.0f}, {57, 220.0f}, {81, 880.0f}, {21, 27.5f}, {60, 261.625565f}};
  for (const Case& c : cases) {
    Signals in = korvidInputs(4, {{0, 0x90, static_cast<uint8_t>(c.note), 127}}, {});
    EXPECT_BITS_EQ(c.hz, in[korvid::kCarrier][0]) << "note " << c.note;
  }
}

// The amplitude is the control times (velocity / 127), the quotient first,
// and the duration in samples is the control times the host's rate
// truncated to an integer: a rate and an amp control at which other forms
// give other bits.
TEST(KorvidMidiAmplitude, AmpTimesVelocityQuotientAndTruncatedRate) {
  LilvHost host;
  constexpr double kHostRate = 44100.7;
  KorvidControls ctl = korvidDefaults();
  ctl[kp::kAmp] = 0.3f;
  ctl[kp::kDur] = 0.37f;
  const std::vector<Midi> events = {
      {3, 0x90, 60, 1}, {700, 0x90, 61, 50}, {1500, 0x90, 62, 100}, {2300, 0x90, 63, 127}};
  const std::vector<float> expected =
      oracleRender<korvid::mydsp>(44100, korvidInputs(3000, events, {{0, ctl}}, 44100));
  expectSameBits(expected,
                 renderKorvid(host, 256, {1000, 1000, 1000}, events, {{0, ctl}}, kHostRate));
  // Those values tell the forms apart.
  EXPECT_NE(bitsOf(0.3f * (100.0f / 127.0f)), bitsOf((0.3f * 100.0f) / 127.0f));
  EXPECT_NE(bitsOf(0.37f * 44100.0f), bitsOf(0.37f * static_cast<float>(kHostRate)));
}

// Events the host stamps past the run, out of time order, or that are no
// note: a late one pulses on the next run's first frame, an early one is
// taken at the latest frame reached (two note-ons on one frame: the last
// wins), and system exclusive, short messages and atoms that are not MIDI
// change nothing.
TEST(KorvidMidiTiming, LateEarlyAndForeignEvents) {
  LilvHost host;
  PluginInstance plugin(host, "korvid", kRate, 64);
  ASSERT_TRUE(plugin.valid());
  KorvidControls live = korvidDefaults();
  for (uint32_t p = 0; p < live.size(); ++p) plugin.connect(p, &live[p]);
  const LV2_URID midi = host.map(LV2_MIDI__MidiEvent);
  MidiSequence seq(host.map(LV2_ATOM__Sequence), midi);
  plugin.connect(kp::kMidi, seq.get());
  const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  const uint8_t noteOn[] = {0x90, 66, 99};
  // Per run of 64 frames: what the host sends.
  const std::vector<std::function<void()>> runs = {
      [&] { seq.add(100, 0x90, 60, 90); },  // past the end: frame 64
      [&] {},
      [&] {
        seq.add(40, 0x90, 62, 80);
        seq.add(10, 0x90, 64, 70);  // out of order: frame 40 as well, and wins
      },
      [&] {
        seq.addRaw(3, midi, sysex, sizeof sysex);
        seq.addRaw(4, midi, noteOn, 1);
        seq.addRaw(5, midi, noteOn, 2);
        seq.addRaw(6, midi, noteOn, 0);
        seq.addRaw(7, host.map(LV2_ATOM__Chunk), noteOn, 3);
        seq.add(20, 0x90, 70, 70);
      },
  };
  std::vector<float> out(64 * runs.size(), 0.0f);
  {
    WithoutFlushToZero clear;
    for (size_t r = 0; r < runs.size(); ++r) {
      seq.clear();
      runs[r]();
      plugin.connect(kp::kOut, out.data() + 64 * r);
      plugin.run(64);
    }
  }
  const std::vector<Midi> heard = {
      {64, 0x90, 60, 90}, {168, 0x90, 62, 80}, {168, 0x90, 64, 70}, {212, 0x90, 70, 70}};
  expectSameBits(
      oracleRender<korvid::mydsp>(kRate, korvidInputs(static_cast<int>(out.size()), heard, {})),
      out);
}

// The instrument needs urid:map for its MIDI input and refuses to run
// without it; the others instantiate without any feature.
TEST(Lv2Features, OnlyKorvidRequiresTheMap) {
  LilvHost host;
  EXPECT_FALSE(PluginInstance(host, "korvid", kRate, 0, true).valid());
  for (const char* id : {"selvan", "selvan-cv", "korvid-cv"})
    EXPECT_TRUE(PluginInstance(host, id, kRate, 0, true).valid()) << id;
}

// A host rate that no int holds reaches the voices saturated, not by an
// undefined conversion (the sanitizer builds check that): every plugin
// still instantiates.
TEST(Lv2Rate, RatesBeyondIntStillInstantiate) {
  LilvHost host;
  for (double rate : {std::numeric_limits<double>::quiet_NaN(), 1e12, -1e12,
                      std::numeric_limits<double>::infinity()}) {
    for (const char* id : {"korvid", "selvan", "selvan-cv", "korvid-cv"})
      EXPECT_TRUE(PluginInstance(host, id, rate).valid()) << id << " at " << rate;
  }
}

}  // namespace
