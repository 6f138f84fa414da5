// Eleven input vectors and one output vector for driving a voice's compute.
#pragma once

#include <array>
#include <vector>

struct SignalBlock {
  static constexpr int kInputs = 11;

  explicit SignalBlock(int length) : out(length, 0.0f) {
    for (auto& v : in) v.assign(length, 0.0f);
    refresh();
  }

  // Holds input k at one value for the whole block.
  void hold(int k, float value) {
    for (float& s : in[k]) s = value;
  }

  // Pointer arrays for compute; call again after resizing a vector.
  void refresh() {
    for (int k = 0; k < kInputs; ++k) inPtrs[k] = in[k].data();
    outPtrs[0] = out.data();
  }

  // Pointer arrays shifted to start at sample `offset`, for split calls.
  float** inputsAt(int offset) {
    for (int k = 0; k < kInputs; ++k) shifted[k] = in[k].data() + offset;
    return shifted.data();
  }
  float** outputsAt(int offset) {
    shiftedOut[0] = out.data() + offset;
    return shiftedOut.data();
  }

  std::array<std::vector<float>, kInputs> in;
  std::vector<float> out;
  std::array<float*, kInputs> inPtrs{};
  std::array<float*, 1> outPtrs{};

 private:
  std::array<float*, kInputs> shifted{};
  std::array<float*, 1> shiftedOut{};
};
