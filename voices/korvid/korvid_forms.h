// korvid~'s compiled forms of compute (korvid_kernels.cpp).
#pragma once

#include "contracts/voice_forms.h"
#include "voices/korvid/korvid.h"

namespace korvid {

using Forms = movra::VoiceForms<mydsp>;

// The forms of the best instruction set the processor has (or, in tests,
// the one hwy::SetSupportedTargetsForTest leaves).
Forms formsOfChosenTarget();

}  // namespace korvid
