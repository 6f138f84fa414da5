// The control registry: a UI receiver that files every settable control a
// processor declares under its label, and ignores groups, displays and
// bargraphs.
#pragma once

#include <map>
#include <string>

#include "contracts/ui.h"
#include "registry/msp_ui_object.h"

class mspUI : public UI {
 public:
  // Ordered by plain byte comparison of the labels.
  using ControlMap = std::map<std::string, mspUIObject*>;

  mspUI() = default;
  ~mspUI() override;
  mspUI(const mspUI&) = delete;
  mspUI& operator=(const mspUI&) = delete;

  void addButton(const char* label, float* zone) override;
  void addToggleButton(const char* label, float* zone) override;
  void addCheckButton(const char* label, float* zone) override;
  void addVerticalSlider(const char* label, float* zone, float init, float min, float max,
                         float step) override;
  void addHorizontalSlider(const char* label, float* zone, float init, float min, float max,
                           float step) override;
  void addNumEntry(const char* label, float* zone, float init, float min, float max,
                   float step) override;

  void addNumDisplay(const char*, float*, int) override {}
  void addTextDisplay(const char*, float*, char**, float, float) override {}
  void addHorizontalBargraph(const char*, float*, float, float) override {}
  void addVerticalBargraph(const char*, float*, float, float) override {}

  void openFrameBox(const char*) override {}
  void openTabBox(const char*) override {}
  void openHorizontalBox(const char*) override {}
  void openVerticalBox(const char*) override {}
  void closeBox() override {}

  bool hasControl(const std::string& label) const;
  // Sets the control filed under label; a label without an entry is ignored.
  void setControlValue(const std::string& label, double value);
  // The entries in ascending label order.
  const ControlMap& controls() const;

 protected:
  // Files control under label, taking ownership. A control already filed
  // under that label is deleted and replaced in its entry.
  void fileControl(const char* label, mspUIObject* control);

 private:
  ControlMap controlMap;
};
