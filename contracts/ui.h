// The contract of a receiver of control descriptions. A processor's
// buildUserInterface calls these operations to declare its controls.
#pragma once

class UI {
 public:
  bool bStopped;  // one-byte flag; set false here and never read

  UI() : bStopped(false) {}
  virtual ~UI() {}

  // Settable controls; zone is the processor's float that holds the value.
  virtual void addButton(const char* label, float* zone) = 0;
  virtual void addToggleButton(const char* label, float* zone) = 0;
  virtual void addCheckButton(const char* label, float* zone) = 0;
  virtual void addVerticalSlider(const char* label, float* zone, float init, float min, float max,
                                 float step) = 0;
  virtual void addHorizontalSlider(const char* label, float* zone, float init, float min, float max,
                                   float step) = 0;
  virtual void addNumEntry(const char* label, float* zone, float init, float min, float max,
                           float step) = 0;

  // Passive displays.
  virtual void addNumDisplay(const char* label, float* zone, int precision) = 0;
  virtual void addTextDisplay(const char* label, float* zone, char** names, float min,
                              float max) = 0;
  virtual void addHorizontalBargraph(const char* label, float* zone, float min, float max) = 0;
  virtual void addVerticalBargraph(const char* label, float* zone, float min, float max) = 0;

  // Grouping.
  virtual void openFrameBox(const char* label) = 0;
  virtual void openTabBox(const char* label) = 0;
  virtual void openHorizontalBox(const char* label) = 0;
  virtual void openVerticalBox(const char* label) = 0;
  virtual void closeBox() = 0;

  virtual void run() {}
  virtual void declare(float* /*zone*/, const char* /*key*/, const char* /*value*/) {}
};
