/*
 * Checks the controls that write a float into caller-owned memory: what value is stored, how a
 * control describes itself as text, and how it keeps its label. Most tests build controls through
 * factories that return the base type, so calls and destruction go through mspUIObject. Stored
 * values are compared as bit patterns, which separates -0.0 from 0.0 and lets NaN be matched.
 * Output is checked for overruns by filling the surroundings beforehand, with sentinel floats
 * around a zone and 0x55 bytes in a text buffer, and then looking for changes.
 */
#include "registry/msp_ui_object.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/bits.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const float kNaNf = std::numeric_limits<float>::quiet_NaN();
const uint32_t kSentinelBits = 0x7f812345u;  // a signalling NaN no SetValue produces

// A zone between two guard floats, to see that SetValue writes the zone
// and nothing next to it.
struct GuardedZone {
  float cells[3];
  GuardedZone() {
    // The zone itself starts with the sentinel too, so a test can also tell that nothing was
    // stored at all.
    for (float& c : cells) c = floatOfBits(kSentinelBits);
  }
  // Points into this object, so the GuardedZone has to stay in place while a control holds the
  // pointer.
  float* zone() { return &cells[1]; }
  void expectGuardsUntouched() const {
    // Compared as bits because the sentinel is a NaN, which is unequal even to itself as a float.
    EXPECT_EQ(kSentinelBits, bitsOf(cells[0]));
    EXPECT_EQ(kSentinelBits, bitsOf(cells[2]));
  }
};

using Factory = std::function<std::unique_ptr<mspUIObject>(const char*, float*)>;

struct NamedFactory {
  const char* name;
  Factory make;
};

// The base class and the three button classes share one expected behaviour, so they run through
// the same tests. The slider is absent because its constructor also needs bounds.
const std::vector<NamedFactory>& buttonKinds() {
  static const std::vector<NamedFactory> kinds = {
      {"mspUIObject", [](const char* l, float* z) { return std::make_unique<mspUIObject>(l, z); }},
      {"mspButton", [](const char* l, float* z) { return std::make_unique<mspButton>(l, z); }},
      {"mspToggleButton",
       [](const char* l, float* z) { return std::make_unique<mspToggleButton>(l, z); }},
      {"mspCheckButton",
       [](const char* l, float* z) { return std::make_unique<mspCheckButton>(l, z); }},
  };
  return kinds;
}

// The input is a double and the expectation is the exact bits of the float that ends up in the
// zone.
struct ButtonCase {
  double value;
  uint32_t expected;
};

// The double is converted to float first and clamped afterwards. Clamping the double would turn
// -1.0e-300 into 0x00000000, whereas converting first gives -0.0, which passes the test against 0
// and stays 0x80000000. NaN must fail both comparisons and come through with its sign.
TEST(ControlSetValueTest, ButtonsClampTheRoundedFloatToZeroOne) {
  const ButtonCase cases[] = {
      {-0.5, bitsOf(0.0f)},
      {0.0, bitsOf(0.0f)},
      {0.5, bitsOf(0.5f)},
      {1.0, bitsOf(1.0f)},
      {7.0, bitsOf(1.0f)},
      {0.1, 0x3dcccccdu},      // rounded to nearest, not truncated (0x3dcccccc)
      {1.0e-45, 0x00000001u},  // the smallest subnormal float is kept
      {1.0 + 1.0e-10, bitsOf(1.0f)},
      {kNaN, 0x7fc00000u},
      {-kNaN, 0xffc00000u},
      {-0.0, 0x80000000u},
      {-1.0e-300, 0x80000000u},  // rounds to -0.0, which is not below 0
      {1.0e-300, 0x00000000u},
      {1.0e300, bitsOf(1.0f)},  // +inf after rounding
      {-1.0e300, bitsOf(0.0f)},
      {DBL_MAX, bitsOf(1.0f)},
      {kInf, bitsOf(1.0f)},
      {-kInf, bitsOf(0.0f)},
  };
  for (const auto& kind : buttonKinds()) {
    for (const auto& c : cases) {
      // std::to_string shows six decimals, so tiny values such as 1.0e-45 read as 0.000000 in the
      // trace; the expected bits identify the row.
      SCOPED_TRACE(std::string(kind.name) + " value " + std::to_string(c.value));
      GuardedZone g;
      auto control = kind.make("b", g.zone());
      control->SetValue(c.value);
      EXPECT_EQ(c.expected, bitsOf(*g.zone()));
      g.expectGuardsUntouched();
    }
  }
}

struct SliderCase {
  float min;
  float max;
  double value;
  uint32_t expected;
};

// Reversed bounds reveal the order of the tests. With min 10 and max 0, the value 5 is below 10
// and stores 10; testing the upper bound first would store 0. The value 20 passes the lower test,
// exceeds 0 and stores 0.
TEST(ControlSetValueTest, SliderClampsLowerBoundFirst) {
  const SliderCase cases[] = {
      {2, 10, 1, bitsOf(2.0f)},
      {2, 10, 2, bitsOf(2.0f)},
      {2, 10, 5, bitsOf(5.0f)},
      {2, 10, 10, bitsOf(10.0f)},
      {2, 10, 11, bitsOf(10.0f)},
      {2, 10, kNaN, 0x7fc00000u},
      // Reversed bounds: below fMin stores fMin, everything else fMax.
      {10, 0, 5, bitsOf(10.0f)},
      {10, 0, 10, bitsOf(0.0f)},
      {10, 0, 20, bitsOf(0.0f)},
      {10, 0, -1, bitsOf(10.0f)},
      // A NaN bound leaves its side open.
      {kNaNf, 1, -5, bitsOf(-5.0f)},
      {kNaNf, 1, 3, bitsOf(1.0f)},
      {0, kNaNf, 1.0e9, bitsOf(1.0e9f)},
      {0, kNaNf, -1, bitsOf(0.0f)},
      // Tests are made on the rounded float.
      {0, 1, -0.0, 0x80000000u},
      {0, 1, -1.0e-300, 0x80000000u},
      {0, 1, 0.1, 0x3dcccccdu},
      {0, 1, 1.0e300, bitsOf(1.0f)},
      {0, 1, -1.0e300, bitsOf(0.0f)},
      {-FLT_MAX, FLT_MAX, 1.0e300, bitsOf(FLT_MAX)},
      {-FLT_MAX, FLT_MAX, -1.0e300, bitsOf(-FLT_MAX)},
      {-INFINITY, INFINITY, 1.0e300, bitsOf(INFINITY)},
      {-INFINITY, INFINITY, -1.0e300, bitsOf(-INFINITY)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("min " + std::to_string(c.min) + " max " + std::to_string(c.max) + " value " +
                 std::to_string(c.value));
    GuardedZone g;
    // The constructor takes init before min and max. Init stays 0.5 even in rows where it lies
    // outside the bounds, since it must not affect what SetValue stores.
    mspSlider slider("s", g.zone(), 0.5f, c.min, c.max, 0.1f);
    slider.SetValue(c.value);
    EXPECT_EQ(c.expected, bitsOf(*g.zone()));
    g.expectGuardsUntouched();
  }
}

TEST(ControlLifetimeTest, ConstructionAndDestructionLeaveTheZoneAlone) {
  for (const auto& kind : buttonKinds()) {
    SCOPED_TRACE(kind.name);
    GuardedZone g;
    std::unique_ptr<mspUIObject> control = kind.make("b", g.zone());
    EXPECT_EQ(kSentinelBits, bitsOf(*g.zone()));
    // Deletes through the base pointer while g is still alive, so the zone can be read afterwards.
    control.reset();
    EXPECT_EQ(kSentinelBits, bitsOf(*g.zone()));
  }
  GuardedZone g;
  // Init 7 lies above max 1, so storing it either raw or clamped would replace the sentinel.
  std::unique_ptr<mspUIObject> slider(new mspSlider("s", g.zone(), 7.0f, 0.0f, 1.0f, 0.1f));
  EXPECT_EQ(kSentinelBits, bitsOf(*g.zone()));  // init is not stored
  slider.reset();
  EXPECT_EQ(kSentinelBits, bitsOf(*g.zone()));
  g.expectGuardsUntouched();
}

// Full description of a control, through a buffer with room to spare.
std::string describe(mspUIObject& control) {
  char buffer[512];
  // A non-zero fill ensures that a terminator found below was written by toString.
  std::memset(buffer, 0x55, sizeof buffer);
  control.toString(buffer, sizeof buffer);
  EXPECT_NE(nullptr, std::memchr(buffer, '\0', sizeof buffer));
  return buffer;
}

// The factory takes only the zone; each row has already bound its label and numbers.
struct DescriptionCase {
  std::function<std::unique_ptr<mspUIObject>(float*)> make;
  const char* expected;
};

TEST(ControlDescriptionTest, EachClassFillsItsFormat) {
  auto button = [](const char* l) {
    return [l](float* z) { return std::unique_ptr<mspUIObject>(new mspButton(l, z)); };
  };
  auto toggle = [](const char* l) {
    return [l](float* z) { return std::unique_ptr<mspUIObject>(new mspToggleButton(l, z)); };
  };
  auto check = [](const char* l) {
    return [l](float* z) { return std::unique_ptr<mspUIObject>(new mspCheckButton(l, z)); };
  };
  auto slider = [](const char* l, float init, float min, float max) {
    // Captures by value because the lambda outlives the call that made it, and references to the
    // parameters would dangle.
    return [=](float* z) {
      return std::unique_ptr<mspUIObject>(new mspSlider(l, z, init, min, max, 0.01f));
    };
  };
  // The slider prints min:init:max, not its constructor order: init 7, min 0, max 1 gives
  // [0.0:7.0:1.0].
  const DescriptionCase cases[] = {
      {button("gate"), "Button(float): gate"},
      {toggle("mute"), "ToggleButton(float): mute"},
      {check("loop"), "CheckButton(float): loop"},
      {slider("gain", 0.5f, 0.0f, 1.0f), "Slider(float): gain [0.0:0.5:1.0]"},
      // Init outside the bounds and reversed bounds print as declared.
      {slider("gain", 7.0f, 0.0f, 1.0f), "Slider(float): gain [0.0:7.0:1.0]"},
      {slider("x", 5.0f, 10.0f, 0.0f), "Slider(float): x [10.0:5.0:0.0]"},
      {slider("freq", -1.5f, -20.0f, 20000.0f), "Slider(float): freq [-20.0:-1.5:20000.0]"},
      {button(""), "Button(float): "},
      {toggle(""), "ToggleButton(float): "},
      {check(""), "CheckButton(float): "},
      {slider("", 0.0f, 0.0f, 0.0f), "Slider(float):  [0.0:0.0:0.0]"},
      // The label is an argument of the format, never part of it.
      {button("100% %s%n%d"), "Button(float): 100% %s%n%d"},
      {slider("50%% %f", 0.5f, 0.0f, 1.0f), "Slider(float): 50%% %f [0.0:0.5:1.0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    float zone = 0.0f;
    auto control = c.make(&zone);
    EXPECT_EQ(c.expected, describe(*control));
  }
}

TEST(ControlDescriptionTest, LargestFloatsTakeFortyTwoCharactersEach) {
  float zone = 0.0f;
  mspSlider slider("big", &zone, FLT_MAX, -FLT_MAX, FLT_MAX, 1.0f);
  const std::string max = "340282346638528859811704183484516925440.0";
  const std::string text = describe(slider);
  EXPECT_EQ("Slider(float): big [-" + max + ":" + max + ":" + max + "]", text);
  // The label takes 3 bytes. The fixed text takes 20 and the NUL 1, making 21. FLT_MAX has 39
  // digits, plus a point and one decimal, so 41, or 42 with the minus sign. The total is 148
  // bytes.
  EXPECT_EQ(3 + 21 + 42 + 41 + 41, text.size() + 1);
}

// Not even a NUL is written, so the buffer can't be read as a string afterwards; describe() would
// fail here because it expects one.
TEST(ControlDescriptionTest, BaseControlWritesNothing) {
  float zone = 0.0f;
  mspUIObject control("plain", &zone);
  char buffer[64];
  std::memset(buffer, 0x55, sizeof buffer);
  control.toString(buffer, sizeof buffer);
  for (char ch : buffer) EXPECT_EQ(0x55, static_cast<unsigned char>(ch));
}

// Every describing class, with a label long enough to overflow the usual
// 64-byte line buffer.
std::vector<std::unique_ptr<mspUIObject>> describingControls(const char* label, float* zone) {
  std::vector<std::unique_ptr<mspUIObject>> controls;
  controls.emplace_back(new mspButton(label, zone));
  controls.emplace_back(new mspToggleButton(label, zone));
  controls.emplace_back(new mspCheckButton(label, zone));
  controls.emplace_back(new mspSlider(label, zone, 0.5f, 0.0f, 1.0f, 0.01f));
  return controls;
}

TEST(ControlDescriptionTest, LongDescriptionIsCutToTheCapacity) {
  const std::string label(100, 'x');
  float zone = 0.0f;
  constexpr size_t kCapacity = 64;
  constexpr size_t kGuard = 32;
  for (auto& control : describingControls(label.c_str(), &zone)) {
    const std::string full = describe(*control);
    SCOPED_TRACE(full);
    // Without a description longer than the capacity the cut would go untested. The shortest here
    // is the button's, 15 characters of prefix plus 100 of label.
    ASSERT_GT(full.size(), kCapacity);
    char buffer[kCapacity + kGuard];
    std::memset(buffer, 0x55, sizeof buffer);
    // The capacity passed is smaller than the real array, so the last 32 bytes show any overrun.
    control->toString(buffer, kCapacity);
    // One byte of the capacity goes to the NUL, leaving 63 characters of text.
    EXPECT_EQ(full.substr(0, kCapacity - 1), std::string(buffer));
    EXPECT_EQ('\0', buffer[kCapacity - 1]);
    for (size_t i = kCapacity; i < sizeof buffer; ++i) {
      EXPECT_EQ(0x55, static_cast<unsigned char>(buffer[i])) << "byte " << i;
    }
  }
}

TEST(ControlDescriptionTest, CapacityBoundaries) {
  float zone = 0.0f;
  for (auto& control : describingControls("gain", &zone)) {
    const std::string full = describe(*control);
    SCOPED_TRACE(full);
    // For the button, "Button(float): gain" has 19 characters and needs 20 bytes; a capacity of 19
    // yields "Button(float): gai".
    const size_t needed = full.size() + 1;
    // The spare bytes let the one just past the capacity be inspected without leaving the vector.
    std::vector<char> buffer(needed + 8);

    // Exactly enough room: unchanged.
    std::fill(buffer.begin(), buffer.end(), 0x55);
    control->toString(buffer.data(), needed);
    EXPECT_EQ(full, std::string(buffer.data()));
    EXPECT_EQ(0x55, static_cast<unsigned char>(buffer[needed]));

    // One byte short: the last character goes.
    std::fill(buffer.begin(), buffer.end(), 0x55);
    control->toString(buffer.data(), needed - 1);
    EXPECT_EQ(full.substr(0, full.size() - 1), std::string(buffer.data()));
    EXPECT_EQ(0x55, static_cast<unsigned char>(buffer[needed - 1]));

    // Room for the NUL only.
    std::fill(buffer.begin(), buffer.end(), 0x55);
    control->toString(buffer.data(), 1);
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ(0x55, static_cast<unsigned char>(buffer[1]));

    // No room at all: nothing is written.
    std::fill(buffer.begin(), buffer.end(), 0x55);
    control->toString(buffer.data(), 0);
    EXPECT_EQ(0x55, static_cast<unsigned char>(buffer[0]));
  }
}

TEST(ControlLabelTest, LabelIsCopiedAndGetNameReturnsACopy) {
  char text[] = "gain";
  float zone = 0.0f;
  mspSlider control(text, &zone, 0.5f, 0.0f, 1.0f, 0.01f);
  // Overwrites the caller's text in place with the same length. A control that had kept the
  // pointer would now report XXXX.
  std::strcpy(text, "XXXX");
  EXPECT_EQ("gain", control.GetName());
  EXPECT_EQ("Slider(float): gain [0.0:0.5:1.0]", describe(control));

  std::string name = control.GetName();
  name[0] = 'p';
  EXPECT_EQ("gain", control.GetName());
}

}  // namespace
