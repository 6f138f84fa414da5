// A UI receiver that records each call by name, for checking what a
// processor describes.
#pragma once

#include <string>
#include <vector>

#include "contracts/ui.h"

// Turns a sequence of UI calls into a flat list of strings that a test can compare with the
// expected one. Labelled calls go through note, which appends the method name and the label; zone
// pointers, ranges and the other arguments are dropped. Entries stay in order of arrival and are
// not cleared here, so a reused recorder keeps appending.
class RecordingUI : public UI {
 public:
  std::vector<std::string> calls;

  void addButton(const char* l, float*) override { note("addButton", l); }
  void addToggleButton(const char* l, float*) override { note("addToggleButton", l); }
  void addCheckButton(const char* l, float*) override { note("addCheckButton", l); }
  void addVerticalSlider(const char* l, float*, float, float, float, float) override {
    note("addVerticalSlider", l);
  }
  void addHorizontalSlider(const char* l, float*, float, float, float, float) override {
    note("addHorizontalSlider", l);
  }
  void addNumEntry(const char* l, float*, float, float, float, float) override {
    note("addNumEntry", l);
  }
  void addNumDisplay(const char* l, float*, int) override { note("addNumDisplay", l); }
  void addTextDisplay(const char* l, float*, char**, float, float) override {
    note("addTextDisplay", l);
  }
  void addHorizontalBargraph(const char* l, float*, float, float) override {
    note("addHorizontalBargraph", l);
  }
  void addVerticalBargraph(const char* l, float*, float, float) override {
    note("addVerticalBargraph", l);
  }
  void openFrameBox(const char* l) override { note("openFrameBox", l); }
  void openTabBox(const char* l) override { note("openTabBox", l); }
  void openHorizontalBox(const char* l) override { note("openHorizontalBox", l); }
  void openVerticalBox(const char* l) override { note("openVerticalBox", l); }
  // There is no label to add, so the entry is the bare name with no trailing space.
  void closeBox() override { calls.push_back("closeBox"); }

 private:
  // openTabBox with the label "Main" gives "openTabBox Main". The label must not be null, because
  // it is appended as a C string.
  void note(const char* op, const char* label) { calls.push_back(std::string(op) + " " + label); }
};
