// The registry and the glue, driven through a processor with 3 inputs, 2
// outputs and one control of every kind, against the texts, values and
// layouts the glue must produce.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "tests/glue_reference/processor/reference_processor.h"
#include "tests/host/host_test_support.h"

namespace host = movra::host;
using gluereference::kLongLabel;

namespace {

constexpr float kMarker = 42.0f;  // every zone's value after instanceInit
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The cast is unchecked, so the instance must come from the bundle of this processor. Take the
// reference anew after an instance is replaced.
gluereference::mydsp& processorOf(const host::Instance& instance) {
  return *static_cast<gluereference::mydsp*>(recordOf(instance)->pProcessor);
}

// Gives each test a freshly loaded bundle, one instance of it and an empty console.
class GlueReference : public testing::Test {
 protected:
  void SetUp() override {
    host::clearConsole();
    bundle = loadBundle(REFERENCE_BUNDLE);
    // A fatal failure in SetUp makes GoogleTest skip the test body, which uses both pointers
    // without checking them.
    ASSERT_TRUE(bundle);
    instance = bundle->create();
    ASSERT_TRUE(instance);
    // Drops whatever loading and creation posted, so a test sees only the lines it causes. The
    // load text can still be read from bundle->loadLines().
    host::clearConsole();
  }
  std::unique_ptr<host::Bundle> bundle;
  // Declared after the bundle so that it is destroyed first, while the bundle that created it
  // still exists.
  std::unique_ptr<host::Instance> instance;
};

// The labels in plain byte order: digits, capitals, small letters, then
// bytes above 0x7f; the empty label first.
const std::vector<std::string> kLabelsInOrder{"",
                                              "100%d%%",
                                              "Zeta",
                                              kLongLabel,
                                              "check",
                                              "dup",
                                              "entry",
                                              "nanmax",
                                              "nanmin",
                                              "reversed",
                                              "shown",
                                              "toggle",
                                              "\xc3\xa9t\xc3\xa9"};

// The order of the selectors is part of the check. "dup" is expected once although two controls
// carry it, because the registry keeps one entry per label.
TEST_F(GlueReference, LoadBindsEveryLabelInByteOrderThenDspAndAssist) {
  const host::ClassRecord& cls = bundle->classRecord();
  EXPECT_EQ(bundle->mainResult(), 0);
  EXPECT_EQ(bundle->loadLines(), std::vector<std::string>{"Movra DSP object"});
  EXPECT_EQ(cls.creationTypes, std::vector<short>{A_DEFFLOAT});
  EXPECT_TRUE(cls.signalClass);
  std::vector<std::string> selectors;
  for (const host::BoundSelector& bound : cls.selectors) {
    selectors.push_back(bound.selector);
    // A_CANT marks the two methods that only the host calls, with C arguments. The labels take
    // A_GIMME, so one routine signature receives the selector and any list of atoms.
    const bool cant = bound.selector == "dsp" || bound.selector == "assist";
    EXPECT_EQ(bound.types, std::vector<short>{short(cant ? A_CANT : A_GIMME)}) << bound.selector;
  }
  std::vector<std::string> expected = kLabelsInOrder;
  expected.push_back("dsp");
  expected.push_back("assist");
  EXPECT_EQ(selectors, expected);
}

TEST_F(GlueReference, CreationSizesEverythingFromTheProcessorsCounts) {
  EXPECT_EQ(instance->signalInlets(), 3);
  EXPECT_EQ(instance->outletTypes(), (std::vector<std::string>{"signal", "signal"}));
  GlueRecord* record = recordOf(*instance);
  EXPECT_EQ(record->x_obj.z_misc, Z_NO_INPLACE);
  // Seven entries are the record, the length, 3 inputs and 2 outputs. They stay null until compile
  // fills them.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(record->pArgs[i], nullptr) << "entry " << i;
  // Filing a control writes nothing into its zone.
  const auto& p = processorOf(*instance);
  for (float zone : {p.fToggle, p.fEntry, p.fReversed, p.fFirstDup, p.fSecondDup, p.fShown})
    EXPECT_BITS_EQ(kMarker, zone);
}

TEST_F(GlueReference, DspAndPerformFollowTheCountsOfTheProcessor) {
  std::vector<std::vector<float>> in(3, std::vector<float>(64)), out(2, std::vector<float>(64));
  // Each input has its own range of values, 0 to 63, 100 to 163 and 200 to 263, so a mixed-up
  // input shows in the output.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 64; ++i) in[size_t(k)][size_t(i)] = float(100 * k + i);
  for (int length : {64, 17}) {
    SCOPED_TRACE(length);
    std::vector<float*> inputs{in[0].data(), in[1].data(), in[2].data()};
    std::vector<float*> outputs{out[0].data(), out[1].data()};
    // The swap gives the second pass different pointers as well as a different length, so entries
    // left over from the first compile would be noticed. The second output then follows in[0], and
    // its sample 16 is 16 instead of 216.
    if (length == 17) std::swap(inputs[0], inputs[2]);
    ASSERT_TRUE(instance->compile(length, inputs, outputs));
    GlueRecord* record = recordOf(*instance);
    // Still one entry on the second pass: compiling again replaces the chain and does not add to
    // it.
    ASSERT_EQ(instance->chain().size(), 1u);
    EXPECT_EQ(instance->chain()[0].count, 7);
    EXPECT_EQ(instance->chain()[0].vector, record->pArgs);
    EXPECT_EQ(record->pArgs[0], instance->record());
    EXPECT_EQ(reinterpret_cast<t_int>(record->pArgs[1]), length);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(record->pArgs[2 + k], inputs[size_t(k)]);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(record->pArgs[5 + k], outputs[size_t(k)]);

    fpmode::Scoped keep;
    const t_int* w = instance->chain()[0].w.data();
    // w[0] holds the perform routine and w[1] to w[7] its seven arguments, so the next routine in
    // the chain starts at w + 8.
    EXPECT_EQ(instance->performEntry(0), w + 8);
    const auto& p = processorOf(*instance);
    EXPECT_EQ(p.iLastCount, length);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.pLastInputs[k], inputs[size_t(k)]);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(p.pLastOutputs[k], outputs[size_t(k)]);
    for (int i = 0; i < length; ++i) {
      // The output vectors start at zero, so on the first pass these values can only have been
      // written by the perform call. The second output is a copy of the third input.
      EXPECT_BITS_EQ(kMarker, outputs[0][i]);
      EXPECT_BITS_EQ(inputs[2][i], outputs[1][i]);
    }
  }
}

struct AssistCase {
  long kind;
  long index;
  const char* text;  // null: the buffer keeps what the host gave
  bool lists;        // the separator and the control lines are posted
};

// The lines expected after an assistance request that lists the controls: a separator, then one
// line per label in the order of kLabelsInOrder. Sliders and entries show [min:init:max].
// "100%d%%" must come out unchanged, which it would not if a label were used as a format string.
std::vector<std::string> controlListing() {
  const std::string longLine = std::string("Slider(float): ") + kLongLabel + " [0.0:0.5:1.0]";
  return {"------------------",
          "Button(float): ",
          "Button(float): 100%d%%",
          "ToggleButton(float): Zeta",
          longLine.substr(0, 63),
          "CheckButton(float): check",
          "Slider(float): dup [-1.0:0.0:1.0]",
          "Slider(float): entry [0.0:5.0:10.0]",
          "Slider(float): nanmax [0.0:-0.0:nan]",
          "Slider(float): nanmin [nan:0.2:1.0]",
          "Slider(float): reversed [10.0:5.0:0.0]",
          "CheckButton(float): shown",
          "ToggleButton(float): toggle",
          "Button(float): \xc3\xa9t\xc3\xa9"};
}

// Kind 1 asks about an input and kind 2 about an output, and the text shows index + 1. Input
// indexes outside 0 to 2 leave the buffer alone, while output indexes have no such limit: 5 gives
// 6 and -3 gives -2. Only input 0 posts the listing.
TEST_F(GlueReference, AssistanceForEveryKindAndIndex) {
  const AssistCase cases[] = {
      {1, 0, "(signal) : Audio Input 1", true},
      {1, 1, "(signal) : Audio Input 2", false},
      {1, 2, "(signal) : Audio Input 3", false},
      {1, 3, nullptr, false},
      {1, 11, nullptr, false},
      {1, -1, nullptr, false},
      {1, LONG_MIN, nullptr, false},
      {2, 0, "(signal) : Audio Output 1", false},
      {2, 1, "(signal) : Audio Output 2", false},
      {2, 5, "(signal) : Audio Output 6", false},
      {2, -3, "(signal) : Audio Output -2", false},
      {0, 0, nullptr, false},
      {3, 0, nullptr, false},
      {-1, 1, nullptr, false},
      {1, 0, "(signal) : Audio Input 1", true},  // listed again on every request
  };
  for (const AssistCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index);
    // The buffer starts with a known text, so a reply that writes nothing can be told from one
    // that writes an empty string.
    const host::AssistReply reply = instance->assist(c.kind, c.index, "as given");
    EXPECT_EQ(reply.text, c.text ? c.text : "as given");
    EXPECT_EQ(reply.posted, c.lists ? controlListing() : std::vector<std::string>{});
  }
}

struct MessageCase {
  const char* selector;
  std::vector<atom> args;
  // A pointer to member names the field without an instance, which the table needs because every
  // row runs on a new one.
  float gluereference::mydsp::*zone;
  float expected;  // compared by bit pattern
};

// Each kind of control reached by its label, and the float argument's edge
// values on their way to SetValue as a double.
TEST_F(GlueReference, MessagesByLabelReachTheirControlAndClamp) {
  using D = gluereference::mydsp;
  // The lower bound is tested first, so 5 on "reversed", whose bounds are 10 and 0, becomes 10.
  // Comparisons with NaN are false: a NaN value passes through, and the NaN minimum of "nanmin"
  // lets -5 stand. -0.0 is not below 0 and keeps its sign, whereas -1e-45 is below and becomes
  // +0.0.
  const MessageCase cases[] = {
      {"entry", {host::floatAtom(12.0f)}, &D::fEntry, 10.0f},
      {"toggle", {host::floatAtom(7.0f)}, &D::fToggle, 1.0f},
      {"toggle", {host::floatAtom(-0.0f)}, &D::fToggle, -0.0f},
      {"toggle", {host::floatAtom(-1e-45f)}, &D::fToggle, 0.0f},
      {"toggle", {host::floatAtom(kNaN)}, &D::fToggle, kNaN},
      {"check", {host::floatAtom(-3.0f)}, &D::fCheck, 0.0f},
      {"reversed", {host::floatAtom(5.0f)}, &D::fReversed, 10.0f},
      {"nanmin", {host::floatAtom(-5.0f)}, &D::fNanMin, -5.0f},
      // The later control under a repeated label, not the earlier one.
      {"dup", {host::floatAtom(-0.5f)}, &D::fSecondDup, -0.5f},
      {"dup", {host::floatAtom(-0.5f)}, &D::fFirstDup, kMarker},
      // Displays and bargraphs under this label came first and were ignored.
      {"shown", {host::floatAtom(3.0f)}, &D::fShown, 1.0f},
      {"", {host::floatAtom(0.5f)}, &D::fEmpty, 0.5f},
      {"100%d%%", {host::floatAtom(0.75f)}, &D::fPercent, 0.75f},
      {"\xc3\xa9t\xc3\xa9", {host::floatAtom(2.0f)}, &D::fHigh, 1.0f},
      {kLongLabel, {host::floatAtom(0.125f)}, &D::fLong, 0.125f},
      {"Zeta", {host::floatAtom(0.375f)}, &D::fCapital, 0.375f},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "'" << c.selector << "'");
    // A new instance puts the zones back to kMarker. Several rows share a zone, and a message that
    // did nothing could otherwise pass on the value left by an earlier row.
    instance->free();
    instance = bundle->create();
    ASSERT_TRUE(instance);
    host::clearConsole();
    ASSERT_TRUE(instance->send(c.selector, c.args));
    // Comparing bits tells -0.0 from 0.0 and lets a NaN match itself, neither of which == does.
    EXPECT_BITS_EQ(c.expected, processorOf(*instance).*c.zone);
    EXPECT_TRUE(host::consoleLines().empty());
  }
}

// Calls the host cannot make through send: a negative or zero count with an
// argument present, and selectors that name no control.
TEST_F(GlueReference, MessagesWithoutAFloatFirstOrToAnUnknownLabelChangeNothing) {
  // Fetches the bound routine itself, so the test chooses the count and the selector freely. The
  // call must go through t_gimmemethod, the routine's real type; void (*)(void) is only a step
  // between the casts.
  const auto routine = reinterpret_cast<t_gimmemethod>(
      reinterpret_cast<void (*)(void)>(bundle->classRecord().find("entry")->routine));
  atom value = host::floatAtom(3.0f);
  routine(instance->record(), host::intern("entry"), -1, &value);
  routine(instance->record(), host::intern("entry"), 0, &value);
  // The selector passed in picks the control, even though the routine was looked up under "entry".
  // Case and a trailing space count, and "dsp" is bound in the class but is no control's label.
  routine(instance->record(), host::intern("Entry"), 1, &value);
  routine(instance->record(), host::intern("entry "), 1, &value);
  routine(instance->record(), host::intern("dsp"), 1, &value);
  EXPECT_BITS_EQ(kMarker, processorOf(*instance).fEntry);
  EXPECT_TRUE(host::consoleLines().empty());
  // The same routine and atom do write once the count is 1 and the label matches, so the earlier
  // calls were really turned away and did not just miss the zone.
  routine(instance->record(), host::intern("entry"), 1, &value);
  EXPECT_BITS_EQ(3.0f, processorOf(*instance).fEntry);
}

// Each instance files its own processor's zones.
TEST_F(GlueReference, AMessageSetsOnlyItsOwnInstance) {
  // Created second, so state shared between instances would send the first message to the newer
  // one. The second message checks the other direction.
  auto other = bundle->create();
  ASSERT_TRUE(other);
  ASSERT_TRUE(instance->send("entry", {host::floatAtom(3.0f)}));
  EXPECT_BITS_EQ(3.0f, processorOf(*instance).fEntry);
  EXPECT_BITS_EQ(kMarker, processorOf(*other).fEntry);
  ASSERT_TRUE(other->send("entry", {host::floatAtom(4.0f)}));
  EXPECT_BITS_EQ(3.0f, processorOf(*instance).fEntry);
  EXPECT_BITS_EQ(4.0f, processorOf(*other).fEntry);
}

}  // namespace
