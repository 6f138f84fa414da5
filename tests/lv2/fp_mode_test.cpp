// run() computes with flush-to-zero and denormals-are-zero, as the perform
// routine does, and gives the host's thread its own mode back: every plugin
// is run on a thread whose flush bits are clear, with a subnormal amplitude,
// which the flushed voice reads as zero (without the flush bits the voices
// give subnormal samples: CvVariantMode shows it for selvan).
#include "hostglue/fp_mode.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <array>
#include <string>
#include <vector>

#include "tests/lv2/atom_sequence.h"
#include "tests/lv2/default_controls.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/render_support.h"
#include "tests/support/bits.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr float kSubnormal = 1e-39f;

class Lv2FpMode : public ::testing::TestWithParam<const char*> {
 protected:
  LilvHost host;
};

TEST_P(Lv2FpMode, ComputesFlushedAndRestoresTheThreadsMode) {
  const std::string id = GetParam();
  PluginInstance plugin(host, id, kRate, kBlock);
  ASSERT_TRUE(plugin.valid());
  Controls selvan = selvanDefaults();
  selvan[selvan::kAmp] = kSubnormal;
  KorvidControls korvid = korvidDefaults();
  korvid[korvid_port::kAmp] = kSubnormal;
  MidiSequence seq(host.map(LV2_ATOM__Sequence), host.map(LV2_MIDI__MidiEvent));
  // CV: a playing voice of either kind, its amplitude subnormal.
  const float selvanIn[11] = {220, 1, 0, kSubnormal, 1, 330, 1, 0, 0, 150, 1};
  const float korvidIn[11] = {0, 3000, kSubnormal, 330, 1, 4, 0.5f, 1.5f, 4, 8, 0};
  std::array<std::vector<float>, 11> cv;
  for (int k = 0; k < 11; ++k) cv[k].assign(kBlock, id == "korvid-cv" ? korvidIn[k] : selvanIn[k]);
  std::vector<float> out(kBlock, 1.0f);
  if (id == "selvan") {
    for (uint32_t p = 0; p < selvan.size(); ++p) plugin.connect(p, &selvan[p]);
    plugin.connect(selvan_port::kOut, out.data());
  } else if (id == "korvid") {
    for (uint32_t p = 0; p < korvid.size(); ++p) plugin.connect(p, &korvid[p]);
    seq.add(0, 0x90, 69, 127);
    plugin.connect(korvid_port::kMidi, seq.get());
    plugin.connect(korvid_port::kOut, out.data());
  } else {
    for (uint32_t k = 0; k < 11; ++k) plugin.connect(k, cv[k].data());
    plugin.connect(11, out.data());
  }

  const fpmode::Scoped saved;
  const uint64_t threadMode = fpmode::read() & ~fpmode::kFlushBits;
  fpmode::write(threadMode);
  plugin.run(kBlock);
  EXPECT_EQ(fpmode::read(), threadMode) << id;
  for (int i = 0; i < kBlock; ++i) {
    ASSERT_EQ(bitsOf(out[i]) & 0x7fffffffu, 0u) << id << " sample " << i << " not flushed";
  }
}

INSTANTIATE_TEST_SUITE_P(Lv2, Lv2FpMode,
                         ::testing::Values("selvan", "korvid", "selvan-cv", "korvid-cv"),
                         [](const auto& info) {
                           std::string name = info.param;
                           const size_t dash = name.find('-');
                           if (dash != std::string::npos) name.erase(dash, 1);
                           return name;
                         });

}  // namespace
