// The CV variants, run by a lilv host block by block, against the
// processors: bit for bit with constant and changing CV, in place, and
// with the flush-to-zero mode the perform routine sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "tests/lv2/lilv_host.h"
#include "tests/lv2/render_support.h"
#include "tests/support/bits.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace {

constexpr int kRate = 44100;
constexpr int kLength = 12000;
constexpr uint32_t kOutPort = 11;

// selvan's inputs: a 220 Hz carrier with a 330 Hz modulator. Changing: every
// input moves, and the amplitude passes through subnormal values, where the
// flush-to-zero mode decides the result.
Signals selvanSignals(bool changing) {
  Signals in;
  const float base[11] = {220, 1, 3.5f, 0.7f, 1, 330, 1, 0, 0, 150, 1};
  for (int k = 0; k < 11; ++k) in[k].assign(kLength, base[k]);
  if (!changing) return in;
  for (int i = 0; i < kLength; ++i) {
    const float t = static_cast<float>(i);
    in[0][i] = 220.0f + 0.05f * t;
    in[1][i] = 1.0f + 0.25f * std::sin(0.001f * t);
    in[2][i] = (i / 700) % 2 ? -40.0f : 7.0f;
    in[3][i] = (i / 1500) % 3 == 1 ? 1e-39f : 0.7f;
    in[4][i] = (i % 2000 < 1000) ? 1.0f : 3e-38f;
    in[5][i] = 330.0f - 0.02f * t;
    in[6][i] = 1.0f + 0.001f * static_cast<float>(i % 97);
    in[7][i] = static_cast<float>(i % 13);
    in[8][i] = -static_cast<float>(i % 7);
    in[9][i] = 150.0f * std::cos(0.0003f * t);
    in[10][i] = (i / 3000) % 2 ? 2.0f : 1.0f;
  }
  return in;
}

// korvid's inputs: notes restarted by reset pulses. Changing: new note
// lengths, pitches and shapes every few hundred samples, the selectors
// through every shape, and input 10 (never read) not a number.
Signals korvidSignals(bool changing) {
  Signals in;
  const float base[11] = {0, 800, 0.8f, 330, 1, 4, 0.5f, 1.5f, 4, 8, 0};
  for (int k = 0; k < 11; ++k) in[k].assign(kLength, base[k]);
  if (!changing) return in;
  for (int i = 0; i < kLength; ++i) {
    in[0][i] = (i % 1000) < 3 ? 1.0f : 0.0f;
    in[1][i] = 300.0f + static_cast<float>((i / 1000) * 150);
    in[2][i] = 0.8f - 0.00005f * static_cast<float>(i);
    in[3][i] = 110.0f * static_cast<float>(1 + (i / 1000) % 4);
    in[4][i] = (i / 2500) % 2 ? 1.5f : 1.0f;
    in[5][i] = 2.0f + static_cast<float>((i / 400) % 5);
    in[6][i] = 0.25f;
    in[7][i] = (i / 600) % 2 ? 2.0f : 1.0f;
    in[8][i] = static_cast<float>((i / 500) % 9);
    in[9][i] = static_cast<float>((i / 700) % 10);  // 9 picks table 0 too
    in[10][i] = std::numeric_limits<float>::quiet_NaN();
  }
  return in;
}

struct CvCase {
  const char* id;
  bool changing;
};

std::ostream& operator<<(std::ostream& o, const CvCase& c) {
  return o << c.id << (c.changing ? " changing" : " constant");
}

class CvVariant : public ::testing::TestWithParam<CvCase> {
 protected:
  bool isKorvid() const { return std::string(GetParam().id) == "korvid-cv"; }
  Signals signals() const {
    return isKorvid() ? korvidSignals(GetParam().changing) : selvanSignals(GetParam().changing);
  }
  std::vector<float> oracle(const Signals& in) const {
    return isKorvid() ? oracleRender<korvid::mydsp>(kRate, in)
                      : oracleRender<selvan::mydsp>(kRate, in);
  }
  LilvHost host;
};

// The host's CV buffers, block by block through the pattern; `inPlace` >= 0
// connects the output to that input's buffer (the host's copy of it).
std::vector<float> renderCv(LilvHost& host, const std::string& id, Signals in, int inPlace) {
  PluginInstance plugin(host, id, kRate);
  EXPECT_TRUE(plugin.valid()) << id;
  std::vector<float> out(kLength, 0.0f);
  if (!plugin.valid()) return out;
  WithoutFlushToZero clear;
  forEachBlock(kLength, [&](int pos, int n) {
    for (uint32_t k = 0; k < 11; ++k) plugin.connect(k, in[k].data() + pos);
    plugin.connect(kOutPort, inPlace >= 0 ? in[inPlace].data() + pos : out.data() + pos);
    plugin.run(n);
    EXPECT_FALSE(fpmode::flushToZeroSet()) << "run gives the thread its own mode back";
  });
  if (inPlace >= 0) out = in[inPlace];
  return out;
}

TEST_P(CvVariant, RendersTheProcessorBitForBit) {
  const Signals in = signals();
  const std::vector<float> expected = oracle(in);
  expectSameBits(expected, renderCv(host, GetParam().id, in, -1));
}

TEST_P(CvVariant, OutputMayShareAnyInputsBuffer) {
  const Signals in = signals();
  const std::vector<float> expected = oracle(in);
  for (int k = 0; k < 11; ++k) {
    SCOPED_TRACE("output in place of input " + std::to_string(k));
    expectSameBits(expected, renderCv(host, GetParam().id, in, k));
  }
}

INSTANTIATE_TEST_SUITE_P(Lv2, CvVariant,
                         ::testing::Values(CvCase{"selvan-cv", false}, CvCase{"selvan-cv", true},
                                           CvCase{"korvid-cv", false}, CvCase{"korvid-cv", true}),
                         [](const auto& info) {
                           std::string name = info.param.id;
                           name.erase(name.find('-'), 1);
                           return name + (info.param.changing ? "Changing" : "Constant");
                         });

// The changing selvan signal really depends on the mode: without the flush
// bits the processor gives other samples, so the test above can see a
// plugin that forgets to set them.
TEST(CvVariantMode, SubnormalAmplitudesNeedTheFlushMode) {
  Signals in = selvanSignals(true);
  const std::vector<float> flushed = oracleRender<selvan::mydsp>(kRate, in);
  std::vector<float> plain(kLength, 0.0f);
  {
    WithoutFlushToZero clear;
    selvan::mydsp p;
    p.init(kRate);
    float* inputs[11];
    for (int k = 0; k < 11; ++k) inputs[k] = in[k].data();
    float* outputs[1] = {plain.data()};
    p.compute(kLength, inputs, outputs);
  }
  int differing = 0;
  for (int i = 0; i < kLength; ++i) differing += bitsOf(flushed[i]) != bitsOf(plain[i]);
  EXPECT_GT(differing, 0);
}

}  // namespace
