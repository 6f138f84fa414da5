// "assist" texts and the control listing, and the parameter messages.
#include <optional>
#include <string>
#include <vector>

#include "tests/host/host_test_support.h"
#include "tests/host/test_processor/control_processor.h"

using movra::host::floatAtom;
using movra::host::longAtom;
using movra::host::symbolAtom;

namespace {

// Passed in as the text already in the reply buffer. Getting it back unchanged shows that the
// assist routine wrote nothing.
const char kUntouched[] = "left as the host gave it";
const char kSeparator[] = "------------------";

// One query and its expected reply: kind 1 asks about an inlet and kind 2 about an outlet, and
// index counts from 0.
struct AssistCase {
  long kind;
  long index;
  std::string text;  // kUntouched when nothing may be written
  std::vector<std::string> posted;
};

// Sends the queries in order to one instance, so a repeated case also shows whether an earlier
// query changed a later answer.
void expectAssist(movra::host::Instance& instance, const std::vector<AssistCase>& cases) {
  for (const AssistCase& c : cases) {
    const movra::host::AssistReply reply = instance.assist(c.kind, c.index, kUntouched);
    EXPECT_EQ(reply.text, c.text) << "kind " << c.kind << " index " << c.index;
    EXPECT_EQ(reply.posted, c.posted) << "kind " << c.kind << " index " << c.index;
  }
}

class RealAssist : public testing::TestWithParam<BundleUnderTest> {};

TEST_P(RealAssist, InletsOutletsAndAnEmptyControlListing) {
  auto bundle = loadBundle(GetParam().path);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  // The text shows index + 1, so inlet 10 reads "Audio Input 11". With 11 inlets, indexes 11 and
  // -1 are out of range and leave the buffer alone, as do kinds 0 and 3. Outlet indexes have no
  // such limit: outlet 3 is described although the externals have one output. Only inlet 0 posts
  // the separator.
  expectAssist(*instance, {
                              {1, 0, "(signal) : Audio Input 1", {kSeparator}},
                              {1, 1, "(signal) : Audio Input 2", {}},
                              {1, 10, "(signal) : Audio Input 11", {}},
                              {1, 11, kUntouched, {}},
                              {1, -1, kUntouched, {}},
                              {2, 0, "(signal) : Audio Output 1", {}},
                              {2, 3, "(signal) : Audio Output 4", {}},
                              {0, 0, kUntouched, {}},
                              {3, 0, kUntouched, {}},
                              {1, 0, "(signal) : Audio Input 1", {kSeparator}},  // anew
                          });
}

INSTANTIATE_TEST_SUITE_P(Externals, RealAssist, testing::ValuesIn(realBundles()), bundleName);

TEST(SilentAssist, WithoutInputsTheFirstInletIsUnusedAndNothingIsPosted) {
  auto bundle = loadBundle(SILENT_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  // With no inputs, inlet 0 still gets a text but no separator is posted, and inlet 1 is already
  // out of range.
  expectAssist(*instance, {
                              {1, 0, "(signal) : Unused Input", {}},
                              {1, 1, kUntouched, {}},
                              {2, 0, "(signal) : Audio Output 1", {}},  // whatever the outputs
                          });
}

TEST(ControlAssist, FirstInletListsEveryControlInLabelOrderEachTime) {
  auto bundle = loadBundle(CONTROL_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  // The percent sign of wet%s is printed, never taken as a format.
  const std::vector<std::string> listing{kSeparator, "Slider(float): freq [20.0:440.0:20000.0]",
                                         "Slider(float): gain [0.0:0.5:1.0]", "Button(float): mute",
                                         "CheckButton(float): wet%s"};
  // The listing is asked for twice with another inlet between, so it must be neither used up by
  // the first query nor added to by it.
  expectAssist(*instance, {
                              {1, 0, "(signal) : Audio Input 1", listing},
                              {1, 5, "(signal) : Audio Input 6", {}},
                              {1, 0, "(signal) : Audio Input 1", listing},
                          });
}

// Parameter messages, observed in the processor's zones.
class ControlMessages : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
    // pointers unchecked.
    bundle = loadBundle(CONTROL_BUNDLE);
    ASSERT_TRUE(bundle);
    instance = bundle->create();
    ASSERT_TRUE(instance);
    // Borrowed from the instance's record: it is valid only while the instance lives and must not
    // be deleted here.
    processor = static_cast<controltest::mydsp*>(recordOf(*instance)->pProcessor);
  }

  // Declared before instance, since members are destroyed in reverse order: the instance must go
  // while the bundle holding its code is still loaded.
  std::unique_ptr<movra::host::Bundle> bundle;
  std::unique_ptr<movra::host::Instance> instance;
  controltest::mydsp* processor = nullptr;
};

TEST_F(ControlMessages, OnlyAFloatFirstArgumentSetsTheControl) {
  // Floats are clamped to the slider's range 0 to 1, so 7.0 becomes 1.0 and -0.5 becomes 0.0.
  // Arguments after the first are ignored. Where 0.5 is expected, the message must leave the zone
  // as it was, and that includes an integer 1.
  const struct {
    const char* what;
    std::vector<atom> args;
    float gain;
  } cases[] = {
      {"float", {floatAtom(0.25f)}, 0.25f},
      {"two floats", {floatAtom(0.25f), floatAtom(0.75f)}, 0.25f},
      {"float then symbol", {floatAtom(0.125f), symbolAtom("x")}, 0.125f},
      {"above the range", {floatAtom(7.0f)}, 1.0f},
      {"below the range", {floatAtom(-0.5f)}, 0.0f},
      {"integer", {longAtom(1)}, 0.5f},
      {"nothing", {}, 0.5f},
      {"symbol", {symbolAtom("loud")}, 0.5f},
      {"symbol then float", {symbolAtom("loud"), floatAtom(0.25f)}, 0.5f},
  };
  for (const auto& c : cases) {
    // Written straight into the zone, so each case starts from 0.5 and an ignored message can be
    // told from one that set a value.
    processor->fGain = 0.5f;
    movra::host::clearConsole();
    std::string error;
    // send succeeds for ignored arguments too: its result tells that the selector was accepted,
    // not that the control changed.
    ASSERT_TRUE(instance->send("gain", c.args, &error)) << error;
    EXPECT_BITS_EQ(c.gain, processor->fGain) << c.what;
    // The neighbouring zones must keep their initial values, which catches a write to the wrong
    // control.
    EXPECT_BITS_EQ(440.0f, processor->fFreq) << c.what;
    EXPECT_BITS_EQ(0.0f, processor->fMute) << c.what;
    EXPECT_TRUE(movra::host::consoleLines().empty()) << c.what;
  }
}

TEST_F(ControlMessages, EachLabelReachesItsOwnZoneAndComputeSeesIt) {
  // Above the slider's maximum of 20000, so the zone is expected to hold the clamped value.
  ASSERT_TRUE(instance->send("freq", {floatAtom(30000.0f)}));
  ASSERT_TRUE(instance->send("mute", {floatAtom(1.0f)}));
  ASSERT_TRUE(instance->send("wet%s", {floatAtom(0.75f)}));
  ASSERT_TRUE(instance->send("gain", {floatAtom(0.25f)}));
  EXPECT_BITS_EQ(20000.0f, processor->fFreq);
  EXPECT_BITS_EQ(1.0f, processor->fMute);
  EXPECT_BITS_EQ(0.75f, processor->fWet);
  EXPECT_BITS_EQ(0.25f, processor->fGain);

  const fpmode::Scoped fp;
  // One block of 16 samples with 11 silent inputs; the processor copies its gain zone to the
  // output, so each sample must be the 0.25 sent above.
  TestSignals signals(16, std::vector<float>(11, 0.0f), std::vector<float>(11, 0.0f));
  ASSERT_TRUE(instance->compile(16, signals.inputs(), signals.outputs()));
  ASSERT_TRUE(instance->perform());
  for (float s : signals.out) EXPECT_BITS_EQ(0.25f, s);
}

TEST(HostMessages, UnboundAndHostOnlySelectorsAreRefusedByTheHost) {
  auto bundle = loadBundle(SELVAN_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  std::string error;
  // Selvan declares no controls, so "gain" is bound to nothing. "dsp" is bound, but as host-only,
  // and must be refused as well. Both errors have to name the selector.
  EXPECT_FALSE(instance->send("gain", {floatAtom(0.25f)}, &error));
  EXPECT_NE(error.find("gain"), std::string::npos) << error;
  EXPECT_FALSE(instance->send("dsp", {}, &error));
  EXPECT_NE(error.find("dsp"), std::string::npos) << error;
}

}  // namespace
