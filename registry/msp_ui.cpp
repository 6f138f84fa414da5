/*
 * Keeps one heap-allocated control per label in controlMap, which owns it: the add methods build
 * controls and hand them to fileControl, and values are later set by label.
 */
#include "registry/msp_ui.h"

#include <memory>

mspUI::~mspUI() {
  for (auto& entry : controlMap) delete entry.second;
}

void mspUI::fileControl(const char* label, mspUIObject* control) {
  // Held until filed, so a failed insertion does not leak it.
  std::unique_ptr<mspUIObject> owned(control);
  // A new label gets a null entry here, so the delete does nothing; a repeated label yields the
  // old control, replaced through the reference.
  mspUIObject*& slot = controlMap[label];
  delete slot;  // a control declared earlier under the same label
  slot = owned.release();
}

void mspUI::addButton(const char* label, float* zone) {
  fileControl(label, new mspButton(label, zone));
}

void mspUI::addToggleButton(const char* label, float* zone) {
  fileControl(label, new mspToggleButton(label, zone));
}

void mspUI::addCheckButton(const char* label, float* zone) {
  fileControl(label, new mspCheckButton(label, zone));
}

void mspUI::addVerticalSlider(const char* label, float* zone, float init, float min, float max,
                              float step) {
  fileControl(label, new mspSlider(label, zone, init, min, max, step));
}

void mspUI::addHorizontalSlider(const char* label, float* zone, float init, float min, float max,
                                float step) {
  fileControl(label, new mspSlider(label, zone, init, min, max, step));
}

void mspUI::addNumEntry(const char* label, float* zone, float init, float min, float max,
                        float step) {
  // Filed as an mspSlider with the same arguments as both slider kinds.
  fileControl(label, new mspSlider(label, zone, init, min, max, step));
}

bool mspUI::hasControl(const std::string& label) const {
  return controlMap.find(label) != controlMap.end();
}

void mspUI::setControlValue(const std::string& label, double value) {
  const auto it = controlMap.find(label);
  // Unknown labels are ignored; find, unlike operator[], adds no null entry.
  if (it != controlMap.end()) it->second->SetValue(value);
}

// The live map, not a copy: redeclaring a label deletes its old control, leaving pointers taken
// earlier dangling.
const mspUI::ControlMap& mspUI::controls() const {
  return controlMap;
}
