// The test voice sine~, a folder and a list entry only, rendered by the movra
// command from the test voices' bundle folder.
#include <gtest/gtest.h>

#include "tests/movra/command_runner.h"
#include "tests/voices/sine/sine_expected.h"

namespace {

TEST(MovraTestVoice, SineRendersItsSamples) {
  TempFolder dir;
  const CommandResult r =
      runMovra({"render", "--path", MOVRA_TEST_VOICE_BUNDLES, "sine~", "-o", dir / "sine.wav",
                "--rate", "48000", "--samples", "4800", "--in", "0=440", "--in", "1=0.5"});
  ASSERT_EQ(r.status, 0) << r.err;
  int rate = 0;
  const std::vector<float> samples = readSamples(dir / "sine.wav", &rate);
  EXPECT_EQ(rate, 48000);
  sinetest::expectSameBits(sinetest::expectedSamples(48000, 440.0f, 0.5f, 4800), samples, "movra");
}

}  // namespace
