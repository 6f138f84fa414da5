// The voice's eleven inputs held at constant values: one per-instance buffer
// per input, allocated at instantiate, refilled only where a value changed.
// compute then sees each control as a constant signal over the block.
#pragma once

#include <vector>

namespace movra_lv2 {

class HeldInputs {
 public:
  static constexpr int kInputs = 11;

  // Buffers of `capacity` samples each; a run is processed in pieces of at
  // most that many samples.
  explicit HeldInputs(int capacity);

  int capacity() const { return capacity_; }

  // Input `inlet` holds `value` from the next prepare on.
  void hold(int inlet, float value);

  // The input pointers for `count` samples (count <= capacity): fills only
  // the samples that do not yet hold the current value.
  float** prepare(int count);

 private:
  int capacity_;
  std::vector<float> storage_;
  float* inputs_[kInputs];
  float values_[kInputs];
  int filled_[kInputs];
};

}  // namespace movra_lv2
