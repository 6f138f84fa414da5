// Inputs held at constant values for a voice called straight from another
// host's thread (the SuperCollider units, the LV2 plugins): compute reads
// each held input from a buffer filled with its value, and a buffer is
// rewritten only where it does not yet hold the current value. A value
// counts as changed when its bits change: -0 against 0, or a NaN's payload,
// is a change too. Nothing here allocates; the buffers are the caller's.
//
// A SuperCollider unit is raw memory to the server, so this class has no
// constructor: clear sets it up.
#pragma once

#include <cstdint>
#include <cstring>

namespace movra_bridge {

template <int kInputs>
class HeldInputs {
 public:
  // No input held.
  void clear() { attached_ = 0; }

  // Input k is read from `buffer`, `length` samples, filled with `value` now.
  void attach(int k, float* buffer, int length, float value) {
    buffer_[k] = buffer;
    value_[k] = value;
    for (int i = 0; i < length; ++i) buffer[i] = value;
    filled_[k] = length;
    inputs_[attached_++] = k;
  }

  // Input k (attached) holds `value` from the next prepare on.
  void hold(int k, float value) {
    if (bitsOf(value) != bitsOf(value_[k])) {
      value_[k] = value;
      filled_[k] = 0;
    }
  }

  // The first `count` samples of every attached buffer (count at most its
  // length) hold the input's value: only those that did not are written.
  void prepare(int count) {
    for (int j = 0; j < attached_; ++j) {
      const int k = inputs_[j];
      float* buffer = buffer_[k];
      for (int i = filled_[k]; i < count; ++i) buffer[i] = value_[k];
      if (filled_[k] < count) filled_[k] = count;
    }
  }

 private:
  static uint32_t bitsOf(float v) {
    uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  }

  float* buffer_[kInputs];
  float value_[kInputs];
  int filled_[kInputs];  // the samples from the start that hold value_
  int inputs_[kInputs];  // the attached inputs, in attach order
  int attached_;
};

}  // namespace movra_bridge
