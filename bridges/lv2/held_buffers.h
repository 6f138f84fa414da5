// A voice's inputs all held at constant values (bridges/held_inputs.h), in
// per-instance buffers allocated at instantiate. compute then sees each
// control as a constant signal over the block.
#pragma once

#include <cstddef>
#include <vector>

#include "bridges/held_inputs.h"

namespace movra_lv2 {

template <int kInputs>
class HeldBuffers {
 public:
  // Buffers of `capacity` samples each, holding 0; a run is processed in
  // pieces of at most that many samples.
  explicit HeldBuffers(int capacity)
      : capacity_(capacity), storage_(static_cast<std::size_t>(capacity) * kInputs, 0.0f) {
    held_.clear();
    for (int k = 0; k < kInputs; ++k) {
      inputs_[k] = storage_.data() + static_cast<std::size_t>(k) * capacity;
      held_.attach(k, inputs_[k], capacity, 0.0f);
    }
  }

  int capacity() const { return capacity_; }

  // Input `inlet` holds `value` from the next prepare on.
  void hold(int inlet, float value) { held_.hold(inlet, value); }

  // The input pointers for `count` samples (count <= capacity).
  float** prepare(int count) {
    held_.prepare(count);
    return inputs_;
  }

 private:
  int capacity_;
  std::vector<float> storage_;
  float* inputs_[kInputs];
  movra_bridge::HeldInputs<kInputs> held_;
};

}  // namespace movra_lv2
