// Control objects: one named parameter of a processor each. A control keeps
// its label and the processor's zone, clamps values into the zone and
// describes itself in one line.
#pragma once

#include <cstddef>
#include <string>

class mspUIObject {
 public:
  mspUIObject(const char* label, float* zone);
  virtual ~mspUIObject();

  // Rounds value to float, clamps it to 0..1 and stores it into the zone.
  virtual void SetValue(double value);
  // Writes the control's description, cut to fit capacity bytes including
  // the terminating NUL. The base control has no description.
  virtual void toString(char* buffer, size_t capacity);
  virtual std::string GetName();

 protected:
  std::string sLabel;
  float* pZone;  // owned by the processor; written only by SetValue
};

class mspButton : public mspUIObject {
 public:
  using mspUIObject::mspUIObject;
  ~mspButton() override;
  void toString(char* buffer, size_t capacity) override;
};

class mspToggleButton : public mspUIObject {
 public:
  using mspUIObject::mspUIObject;
  ~mspToggleButton() override;
  void toString(char* buffer, size_t capacity) override;
};

class mspCheckButton : public mspUIObject {
 public:
  using mspUIObject::mspUIObject;
  ~mspCheckButton() override;
  void toString(char* buffer, size_t capacity) override;
};

// Vertical and horizontal sliders and number entries alike.
class mspSlider : public mspUIObject {
 public:
  mspSlider(const char* label, float* zone, float init, float min, float max, float step);
  ~mspSlider() override;

  // Rounds value to float and clamps it to fMin..fMax, lower bound first.
  void SetValue(double value) override;
  void toString(char* buffer, size_t capacity) override;

 protected:
  float fInit;  // shown in the description only, never stored
  float fMin;
  float fMax;
  float fStep;  // kept as declared; values are not rounded to steps
};
