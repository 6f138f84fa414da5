/*
 * Checks a registry that files UI controls under their labels and writes a float zone when a
 * control is set by label. Tests build a registry through the builder calls, read its contents
 * back through controls() and hasControl(), then drive setControlValue() and inspect the zone.
 * Zones often start as a sentinel bit pattern, so an unwanted write shows up even if it stores an
 * ordinary number such as zero. Ownership is tested with buttons that count their destructor runs,
 * so the counters must outlive the registry.
 */
#include "registry/msp_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/bits.h"

namespace {

// The exponent bits are all ones and the top mantissa bit is clear. A NaN never compares equal to
// itself, so checks against this value compare bits, not floats.
const uint32_t kSentinelBits = 0x7f812345u;  // a signalling NaN no SetValue produces

// Keeps the registry's own iteration order, so comparing the result with a list checks order as
// well as content.
std::vector<std::string> labelsOf(const mspUI& registry) {
  std::vector<std::string> labels;
  for (const auto& entry : registry.controls()) labels.push_back(entry.first);
  return labels;
}

// The string is built up to the first null byte, so this relies on toString() terminating its text
// within the 256 bytes.
std::string describe(mspUIObject* control) {
  char buffer[256];
  control->toString(buffer, sizeof buffer);
  return buffer;
}

// A button that counts its own destruction, filed through the registry's
// filing step so that teardown and replacement can be observed.
class CountedButton : public mspButton {
 public:
  CountedButton(const char* label, float* zone, int* deaths)
      : mspButton(label, zone), pDeaths(deaths) {}
  // Adds one instead of setting a flag, so a count of 1 tells a single deletion from a missing or
  // repeated one.
  ~CountedButton() override { ++*pDeaths; }

 private:
  int* pDeaths;
};

class CountingRegistry : public mspUI {
 public:
  void addCounted(const char* label, float* zone, int* deaths) {
    // The raw pointer passes to the registry, which deletes the button on replacement or teardown;
    // callers must not delete it.
    fileControl(label, new CountedButton(label, zone, deaths));
  }
};

TEST(RegistryTest, ProcessorWithoutControlsYieldsAnEmptyRegistry) {
  mspUI registry;
  UI& ui = registry;
  // A group label is not a control label, so opening a box must leave the map empty.
  ui.openVerticalBox("selvan");
  ui.closeBox();
  EXPECT_TRUE(registry.controls().empty());
  EXPECT_FALSE(registry.hasControl("selvan"));
  EXPECT_FALSE(registry.hasControl(""));
  EXPECT_FALSE(registry.bStopped);
}

// Setting 7 exposes the range of the control built: a button limits it to 1, while a slider or
// number entry built with range 1 to 5 limits it to 5.
struct BuilderCase {
  const char* name;
  std::function<void(UI&, const char*, float*)> build;
  const char* description;  // of a control labelled "c"
  float stored;             // by setting 7
};

// The slider arguments 3, 1, 5, 0.5 are initial value, minimum, maximum and step. The description
// prints minimum, initial, maximum, hence [1.0:3.0:5.0], and leaves the step out.
const std::vector<BuilderCase>& builders() {
  static const std::vector<BuilderCase> cases = {
      {"addButton", [](UI& ui, const char* l, float* z) { ui.addButton(l, z); }, "Button(float): c",
       1.0f},
      {"addToggleButton", [](UI& ui, const char* l, float* z) { ui.addToggleButton(l, z); },
       "ToggleButton(float): c", 1.0f},
      {"addCheckButton", [](UI& ui, const char* l, float* z) { ui.addCheckButton(l, z); },
       "CheckButton(float): c", 1.0f},
      {"addVerticalSlider",
       [](UI& ui, const char* l, float* z) { ui.addVerticalSlider(l, z, 3, 1, 5, 0.5f); },
       "Slider(float): c [1.0:3.0:5.0]", 5.0f},
      {"addHorizontalSlider",
       [](UI& ui, const char* l, float* z) { ui.addHorizontalSlider(l, z, 3, 1, 5, 0.5f); },
       "Slider(float): c [1.0:3.0:5.0]", 5.0f},
      {"addNumEntry", [](UI& ui, const char* l, float* z) { ui.addNumEntry(l, z, 3, 1, 5, 0.5f); },
       "Slider(float): c [1.0:3.0:5.0]", 5.0f},
  };
  return cases;
}

TEST(RegistryTest, EachBuilderFilesItsControlWithoutTouchingTheZone) {
  for (const auto& b : builders()) {
    SCOPED_TRACE(b.name);
    mspUI registry;
    float zone = floatOfBits(kSentinelBits);
    b.build(registry, "c", &zone);
    // The initial value 3 given to the sliders must not be written while building; the zone
    // changes only on a later set.
    EXPECT_EQ(kSentinelBits, bitsOf(zone));
    // Fatal on mismatch, because the at("c") lookup that follows needs the entry to exist.
    ASSERT_EQ(std::vector<std::string>{"c"}, labelsOf(registry));
    mspUIObject* control = registry.controls().at("c");
    EXPECT_EQ("c", control->GetName());
    EXPECT_EQ(b.description, describe(control));
    registry.setControlValue("c", 7);
    EXPECT_BITS_EQ(b.stored, zone);  // the zone given to the builder, clamped by its kind
  }
}

TEST(RegistryTest, WalkIsInPlainByteOrder) {
  mspUI registry;
  float zone = 0.0f;
  for (const char* label : {"b", "a", "B", "ab", "", "\xC3\xA9", "z"}) {
    registry.addButton(label, &zone);
  }
  // Capitals before small letters, a prefix before its extensions, the empty
  // label first, and bytes compared unsigned (0xC3 after 'z').
  const std::vector<std::string> expected = {"", "B", "a", "ab", "b", "z", "\xC3\xA9"};
  EXPECT_EQ(expected, labelsOf(registry));
  for (const auto& entry : registry.controls()) EXPECT_EQ(entry.first, entry.second->GetName());
}

TEST(RegistryTest, RepeatedLabelKeepsOneEntryHoldingTheLastControl) {
  mspUI registry;
  float first = floatOfBits(kSentinelBits);
  float second = floatOfBits(kSentinelBits);
  registry.addButton("b", &first);
  registry.addButton("a", &first);
  // The same label in another group shares the entry.
  registry.openFrameBox("outer");
  registry.openHorizontalBox("inner");
  // Differs from the first "a" in both kind and zone, so the checks below can tell which control
  // survived. The old button would have stored 1 in first; the new entry stores 7 in second.
  registry.addNumEntry("a", &second, 0, 0, 10, 1);
  registry.closeBox();
  registry.closeBox();

  EXPECT_EQ((std::vector<std::string>{"a", "b"}), labelsOf(registry));
  EXPECT_EQ("Slider(float): a [0.0:0.0:10.0]", describe(registry.controls().at("a")));
  registry.setControlValue("a", 7);
  EXPECT_BITS_EQ(7.0f, second);
  EXPECT_EQ(kSentinelBits, bitsOf(first));
}

TEST(RegistryTest, ReplacedControlIsDeletedAtOnceAndTeardownDeletesEachOnce) {
  int firstDeaths = 0, secondDeaths = 0, otherDeaths = 0;
  float zone = 0.0f;
  {
    // The inner scope ends the registry's life before the final counts are read.
    CountingRegistry registry;
    registry.addCounted("a", &zone, &firstDeaths);
    registry.addCounted("b", &zone, &otherDeaths);
    // Filing "a" again deletes the first button during this call, while "b" and the new "a" stay
    // alive until the scope closes.
    registry.addCounted("a", &zone, &secondDeaths);
    EXPECT_EQ(1, firstDeaths);
    EXPECT_EQ(0, secondDeaths);
    EXPECT_EQ(0, otherDeaths);
    EXPECT_EQ(2u, registry.controls().size());
  }
  EXPECT_EQ(1, firstDeaths);
  EXPECT_EQ(1, secondDeaths);
  EXPECT_EQ(1, otherDeaths);
}

TEST(RegistryTest, DeletingThroughTheInterfaceRunsTheTeardown) {
  int deaths[3] = {0, 0, 0};
  float zone = floatOfBits(kSentinelBits);
  auto* registry = new CountingRegistry;
  registry->addCounted("", &zone, &deaths[0]);
  registry->addCounted("x", &zone, &deaths[1]);
  registry->addCounted("y", &zone, &deaths[2]);
  // Deleting through the base pointer reaches the registry's teardown only if the interface's
  // destructor is virtual.
  UI* ui = registry;
  delete ui;
  for (int d : deaths) EXPECT_EQ(1, d);
  EXPECT_EQ(kSentinelBits, bitsOf(zone));  // teardown leaves zones alone
}

TEST(RegistryTest, IgnoredOperationsAddNothingAndALaterButtonIsFiled) {
  mspUI registry;
  UI& ui = registry;
  float zone = floatOfBits(kSentinelBits);
  char name0[] = "off";
  char name1[] = "on";
  // The names are writable arrays because string literals do not convert to char*, and a null
  // pointer ends the list.
  char* names[] = {name0, name1, nullptr};
  ui.addNumDisplay("level", &zone, 2);
  ui.addTextDisplay("mode", &zone, names, 0, 1);
  ui.addHorizontalBargraph("meter", &zone, 0, 1);
  ui.addVerticalBargraph("vu", &zone, -60, 0);
  // Four boxes are opened and one is closed, so the button below is filed while groups are still
  // open; filing does not depend on balanced calls.
  ui.openFrameBox("frame");
  ui.openTabBox("tab");
  ui.openHorizontalBox("row");
  ui.openVerticalBox("column");
  ui.closeBox();
  ui.run();
  ui.declare(&zone, "unit", "dB");
  EXPECT_TRUE(registry.controls().empty());
  EXPECT_EQ(kSentinelBits, bitsOf(zone));

  // Reuses the label of the ignored number display, showing that the display did not reserve it.
  ui.addButton("level", &zone);
  EXPECT_TRUE(registry.hasControl("level"));
  EXPECT_EQ(std::vector<std::string>{"level"}, labelsOf(registry));
  EXPECT_EQ("Button(float): level", describe(registry.controls().at("level")));
}

TEST(RegistryTest, LookupIsExact) {
  mspUI registry;
  float zone = floatOfBits(kSentinelBits);
  registry.addVerticalSlider("gain", &zone, 0.5f, 0, 1, 0.01f);
  EXPECT_TRUE(registry.hasControl("gain"));
  // Near misses in case, surrounding spaces, a shortened and a lengthened label, and the empty
  // string.
  for (const char* near : {"Gain", "gain ", " gain", "gai", "gains", "GAIN", ""}) {
    SCOPED_TRACE(std::string("'") + near + "'");
    EXPECT_FALSE(registry.hasControl(near));
    // Setting an unknown label must not create an entry, as indexing a std::map with operator[]
    // would.
    registry.setControlValue(near, 0.25);
    EXPECT_EQ(kSentinelBits, bitsOf(zone));
    EXPECT_EQ(std::vector<std::string>{"gain"}, labelsOf(registry));
  }
  // The exact label with the same value does reach the zone, so the unchanged zone above comes
  // from the lookup and not from a set that has no effect.
  registry.setControlValue("gain", 0.25);
  EXPECT_BITS_EQ(0.25f, zone);
}

TEST(RegistryTest, SettingAMissingLabelChangesNothing) {
  mspUI registry;
  float a = 1.0f, b = 2.0f;
  registry.addButton("a", &a);
  registry.addHorizontalSlider("b", &b, 2, 0, 4, 1);
  const auto before = labelsOf(registry);
  registry.setControlValue("c", 0.5);
  registry.setControlValue("", 0.5);
  EXPECT_EQ(before, labelsOf(registry));
  EXPECT_FALSE(registry.hasControl("c"));
  EXPECT_BITS_EQ(1.0f, a);
  EXPECT_BITS_EQ(2.0f, b);
}

// The expected result is held as bits because 0.0f and -0.0f compare equal as floats.
struct SetCase {
  double value;
  uint32_t expected;
};

TEST(RegistryTest, SlidersAndNumberEntriesClampThroughTheRegistry) {
  // With range 0 to 10, 12 becomes 10 and -3 becomes 0. The value -1e-300 is too small for a float
  // and rounds to negative zero, which is not below 0 and so keeps its sign bit, 0x80000000.
  // Clamping the double first would find it below 0 and store plain zero.
  const SetCase cases[] = {
      {12, bitsOf(10.0f)},      {-3, bitsOf(0.0f)},
      {4.5, bitsOf(4.5f)},      {0.1, 0x3dcccccdu},  // the double is rounded once, to nearest
      {-1.0e-300, 0x80000000u},
  };
  const std::vector<std::function<void(UI&, float*)>> kinds = {
      [](UI& ui, float* z) { ui.addNumEntry("n", z, 0, 0, 10, 1); },
      [](UI& ui, float* z) { ui.addVerticalSlider("n", z, 0, 0, 10, 1); },
      [](UI& ui, float* z) { ui.addHorizontalSlider("n", z, 0, 0, 10, 1); },
  };
  for (size_t k = 0; k < kinds.size(); ++k) {
    for (const auto& c : cases) {
      // std::to_string prints six decimals, so the -1e-300 case appears in a failure as -0.000000.
      SCOPED_TRACE("kind " + std::to_string(k) + " value " + std::to_string(c.value));
      // A fresh registry and sentinel for every value keep one case's stored result from hiding a
      // missing write in the next.
      mspUI registry;
      float zone = floatOfBits(kSentinelBits);
      kinds[k](registry, &zone);
      registry.setControlValue("n", c.value);
      EXPECT_EQ(c.expected, bitsOf(zone));
    }
  }
}

TEST(RegistryTest, LabelIsCopiedIntoKeyAndControl) {
  mspUI registry;
  float zone = 0.0f;
  char text[] = "gain";
  registry.addCheckButton(text, &zone);
  // The replacement has the same length as "gain", so it fits the array. A registry that kept the
  // caller's pointer would now see "XXXX".
  std::strcpy(text, "XXXX");
  EXPECT_TRUE(registry.hasControl("gain"));
  EXPECT_FALSE(registry.hasControl("XXXX"));
  EXPECT_EQ("gain", registry.controls().at("gain")->GetName());
}

}  // namespace
