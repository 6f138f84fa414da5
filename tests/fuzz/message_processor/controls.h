// The controls of the processor behind the message fuzz target: every kind
// of settable control, labels that sort in surprising ways, a percent sign,
// a label too long for the 64-byte listing line, reversed and NaN bounds.
#pragma once

#include <limits>

#include "tests/support/stand_in_processor.h"

namespace fuzzmsg {

// Each row a settable control: kind, label, and for sliders and entries init,
// min, max and step.
using standin::Control;
using standin::Kind;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr Control kControls[] = {
    {Kind::kButton, "mute", 0, 0, 0, 0},
    {Kind::kToggle, "on", 0, 0, 0, 0},
    {Kind::kCheck, "check", 0, 0, 0, 0},
    {Kind::kVerticalSlider, "gain", 0.5f, 0.0f, 1.0f, 0.01f},
    {Kind::kVerticalSlider, "Gain", 0.25f, -1.0f, 1.0f, 0.01f},
    {Kind::kHorizontalSlider, "freq", 440.0f, 20.0f, 20000.0f, 1.0f},
    {Kind::kNumEntry, "%s%n%ld", 1.0f, 0.0f, 10.0f, 1.0f},
    {Kind::kVerticalSlider, "rev", 5.0f, 10.0f, 0.0f, 1.0f},
    {Kind::kHorizontalSlider, "nanlow", 0.0f, kNaN, 1.0f, 0.0f},
    {Kind::kNumEntry, "a_label_long_enough_that_its_description_cannot_fit_one_listing_line", 0.0f,
     -3.40282347e38f, 3.40282347e38f, 0.0f},
    {Kind::kButton, "", 0, 0, 0, 0},
};
constexpr int kControlCount = sizeof kControls / sizeof kControls[0];

}  // namespace fuzzmsg
