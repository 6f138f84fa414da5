// The test voice sine, a folder and a list entry only, as the two plugins
// the bridge makes of any voice, under the lilv host: the control plugin
// (a control per inlet) and the CV variant.
#include <gtest/gtest.h>

#include <vector>

#include "bridges/lv2/control_ports.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/render_support.h"
#include "tests/voices/sine/sine_expected.h"

namespace {

constexpr int kRate = 48000;
constexpr int kLength = 4800;

TEST(Lv2TestVoice, ControlAndCvPluginsRenderTheSine) {
  LilvHost host;
  const std::vector<float> expected = sinetest::expectedSamples(kRate, 440.0f, 0.5f, kLength);
  using Ports = movra_lv2::ControlPorts<sine::Voice>;
  {
    PluginInstance plugin(host, "sine", kRate, 256);
    ASSERT_TRUE(plugin.valid());
    float controls[Ports::kControls] = {440.0f, 0.5f};
    for (uint32_t p = 0; p < Ports::kControls; ++p) plugin.connect(p, &controls[p]);
    std::vector<float> out(kLength, 0.0f);
    forEachBlock(kLength, [&](int pos, int n) {
      plugin.connect(Ports::kOut, out.data() + pos);
      plugin.run(n);
    });
    sinetest::expectSameBits(expected, out, "sine");
  }
  {
    PluginInstance plugin(host, "sine-cv", kRate);
    ASSERT_TRUE(plugin.valid());
    std::vector<float> freq(kLength, 440.0f), amp(kLength, 0.5f), out(kLength, 0.0f);
    forEachBlock(kLength, [&](int pos, int n) {
      plugin.connect(sine::kFreq, freq.data() + pos);
      plugin.connect(sine::kAmp, amp.data() + pos);
      plugin.connect(sine::kInletCount, out.data() + pos);
      plugin.run(n);
    });
    sinetest::expectSameBits(expected, out, "sine-cv");
  }
}

}  // namespace
