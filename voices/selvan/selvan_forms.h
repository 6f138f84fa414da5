// selvan~'s compiled forms of compute (selvan_kernels.cpp).
#pragma once

#include "contracts/voice_forms.h"
#include "voices/selvan/selvan.h"

namespace selvan {

using Forms = movra::VoiceForms<mydsp>;

// The forms of the best instruction set the processor has (or, in tests,
// the one hwy::SetSupportedTargetsForTest leaves).
Forms formsOfChosenTarget();

}  // namespace selvan
