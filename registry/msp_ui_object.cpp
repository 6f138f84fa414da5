#include "registry/msp_ui_object.h"

#include <cstdio>
#include <limits>

// Out-of-range doubles must round to an infinity of their sign, as IEEE
// conversion does.
static_assert(std::numeric_limits<float>::is_iec559, "IEEE single precision expected");

mspUIObject::mspUIObject(const char* label, float* zone) : sLabel(label), pZone(zone) {}

mspUIObject::~mspUIObject() {}

void mspUIObject::SetValue(double value) {
  // The tests are made on the rounded float, so a tiny negative double
  // becomes -0.0 and is kept, and NaN fails both tests.
  const float v = static_cast<float>(value);
  float stored = v;
  if (v < 0.0f) {
    stored = 0.0f;
  } else if (v > 1.0f) {
    stored = 1.0f;
  }
  *pZone = stored;  // one whole 32-bit store
}

void mspUIObject::toString(char* /*buffer*/, size_t /*capacity*/) {}

std::string mspUIObject::GetName() {
  return sLabel;
}

// The label is always an argument, never the format, so a '%' in it prints
// as itself. snprintf cuts to capacity - 1 characters and writes nothing for
// a capacity of 0.
mspButton::~mspButton() {}

void mspButton::toString(char* buffer, size_t capacity) {
  std::snprintf(buffer, capacity, "Button(float): %s", sLabel.c_str());
}

mspToggleButton::~mspToggleButton() {}

void mspToggleButton::toString(char* buffer, size_t capacity) {
  std::snprintf(buffer, capacity, "ToggleButton(float): %s", sLabel.c_str());
}

mspCheckButton::~mspCheckButton() {}

void mspCheckButton::toString(char* buffer, size_t capacity) {
  std::snprintf(buffer, capacity, "CheckButton(float): %s", sLabel.c_str());
}

mspSlider::mspSlider(const char* label, float* zone, float init, float min, float max, float step)
    : mspUIObject(label, zone), fInit(init), fMin(min), fMax(max), fStep(step) {}

mspSlider::~mspSlider() {}

void mspSlider::SetValue(double value) {
  // Bounds are used as declared: reversed bounds let every value at or
  // above fMin store fMax, and a NaN bound leaves its side unclamped.
  const float v = static_cast<float>(value);
  float stored = v;
  if (v < fMin) {
    stored = fMin;
  } else if (v > fMax) {
    stored = fMax;
  }
  *pZone = stored;
}

void mspSlider::toString(char* buffer, size_t capacity) {
  std::snprintf(buffer, capacity, "Slider(float): %s [%.1f:%.1f:%.1f]", sLabel.c_str(),
                static_cast<double>(fMin), static_cast<double>(fInit), static_cast<double>(fMax));
}
