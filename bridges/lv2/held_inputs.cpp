/*
 * Tracks, for each input, how many leading samples already hold its current value, so that hold
 * only resets that count and prepare writes just the missing tail.
 */
#include "bridges/lv2/held_inputs.h"

#include <cstring>

namespace movra_lv2 {

HeldInputs::HeldInputs(int capacity)
    : capacity_(capacity), storage_(static_cast<size_t>(capacity) * kInputs, 0.0f) {
  for (int k = 0; k < kInputs; ++k) {
    inputs_[k] = storage_.data() + static_cast<size_t>(k) * capacity;
    values_[k] = 0.0f;
    // The storage starts zeroed, so each buffer is already complete for value 0.
    filled_[k] = capacity;
  }
}

void HeldInputs::hold(int inlet, float value) {
  // Compared by bit pattern: -0 against 0 or a NaN payload is a change too.
  if (std::memcmp(&values_[inlet], &value, sizeof value) != 0) {
    values_[inlet] = value;
    filled_[inlet] = 0;
  }
}

float** HeldInputs::prepare(int count) {
  for (int k = 0; k < kInputs; ++k) {
    float* buffer = inputs_[k];
    // With 64 samples filled and a count of 256, this writes samples 64 to 255.
    for (int i = filled_[k]; i < count; ++i) buffer[i] = values_[k];
    if (filled_[k] < count) filled_[k] = count;
  }
  return inputs_;
}

}  // namespace movra_lv2
