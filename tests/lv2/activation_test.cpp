// Re-activation: a host reinitialises an instance by deactivating and
// activating it, after which the instance starts over as a new one would
// (the phases, korvid's note and its envelopes) and keeps its connections.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <array>
#include <string>
#include <vector>

#include "bridges/lv2/control_ports.h"
#include "tests/lv2/atom_sequence.h"
#include "tests/lv2/default_controls.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/render_support.h"

namespace {

constexpr int kRate = 44100;
const std::vector<int> kBlocks = {64, 1000, 37, 4097};

int lengthOf(const std::vector<int>& blocks) {
  int n = 0;
  for (int b : blocks) n += b;
  return n;
}

// One life of an instance: its blocks from activation on. korvid gets its
// note in the second block, so a fresh start is silent in the first.
class Life {
 public:
  Life(LilvHost& host, const std::string& id)
      : id_(id), seq_(host.map(LV2_ATOM__Sequence), host.map(LV2_MIDI__MidiEvent)) {
    if (id.find("-cv") != std::string::npos) {
      // The CV inputs: a sounding selvan, or a korvid note from the start.
      const bool korvid = id == "korvid-cv";
      const float selvanIn[11] = {220, 1, 0, 0.5f, 1, 330, 1, 0, 0, 150, 1};
      const float korvidIn[11] = {0, 3000, 0.8f, 330, 1, 4, 0.5f, 1.5f, 4, 8, 0};
      for (int k = 0; k < 11; ++k)
        cv_[k].assign(lengthOf(kBlocks), korvid ? korvidIn[k] : selvanIn[k]);
    }
  }

  void connect(PluginInstance& plugin) {
    if (id_ == "selvan") {
      for (uint32_t p = 0; p < selvanValues_.size(); ++p) plugin.connect(p, &selvanValues_[p]);
    } else if (id_ == "korvid") {
      for (uint32_t p = 0; p < korvidValues_.size(); ++p) plugin.connect(p, &korvidValues_[p]);
      plugin.connect(korvid_port::kMidi, seq_.get());
    }
  }

  std::vector<float> run(PluginInstance& plugin) {
    std::vector<float> out(lengthOf(kBlocks), 0.0f);
    WithoutFlushToZero clear;
    int pos = 0;
    for (size_t b = 0; b < kBlocks.size(); ++b) {
      seq_.clear();
      if (b == 1) seq_.add(5, 0x90, 64, 100);
      if (id_ == "selvan") {
        plugin.connect(selvan_port::kOut, out.data() + pos);
      } else if (id_ == "korvid") {
        plugin.connect(korvid_port::kOut, out.data() + pos);
      } else {
        for (uint32_t k = 0; k < 11; ++k) plugin.connect(k, cv_[k].data() + pos);
        plugin.connect(11, out.data() + pos);
      }
      plugin.run(kBlocks[b]);
      pos += kBlocks[b];
    }
    return out;
  }

 private:
  std::string id_;
  Controls selvanValues_ = selvanDefaults();
  KorvidControls korvidValues_ = korvidDefaults();
  std::array<std::vector<float>, 11> cv_;
  MidiSequence seq_;
};

class Lv2Activation : public ::testing::TestWithParam<const char*> {
 protected:
  LilvHost host;
};

// The second life, after deactivate and activate, renders what the first
// one did, bit for bit: nothing of the first carries over.
TEST_P(Lv2Activation, ReactivatedInstanceStartsOverAsANewOne) {
  PluginInstance plugin(host, GetParam(), kRate, 512);
  ASSERT_TRUE(plugin.valid());
  Life life(host, GetParam());
  life.connect(plugin);
  const std::vector<float> first = life.run(plugin);
  plugin.reactivate();
  expectSameBits(first, life.run(plugin));
}

INSTANTIATE_TEST_SUITE_P(Lv2, Lv2Activation,
                         ::testing::Values("selvan", "korvid", "selvan-cv", "korvid-cv"),
                         [](const auto& info) {
                           std::string name = info.param;
                           if (name.find('-') != std::string::npos) name.erase(name.find('-'), 1);
                           return name;
                         });

}  // namespace
