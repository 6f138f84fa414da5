// The four plugin descriptors of the bundle.
#pragma once

#include <lv2/core/lv2.h>

namespace movra_lv2 {

// The voices as they are: 11 CV inputs in inlet order, then the output.
const LV2_Descriptor* selvanCvDescriptor();
const LV2_Descriptor* korvidCvDescriptor();

// selvan with a control port per inlet.
const LV2_Descriptor* selvanDescriptor();

// korvid played from MIDI, with controls for the other inlets.
const LV2_Descriptor* korvidDescriptor();

}  // namespace movra_lv2
