// The floating-point modes a voice can run under: the default, and the
// flush-to-zero / denormals-are-zero mode the perform routine sets.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hostglue/fp_mode.h"

enum class FpMode { kDefault, kFlushToZero };

inline constexpr FpMode kFpModes[] = {FpMode::kDefault, FpMode::kFlushToZero};

inline std::string fpModeName(const ::testing::TestParamInfo<FpMode>& info) {
  return info.param == FpMode::kDefault ? "Default" : "FlushToZero";
}

// Sets the mode for a scope and restores the previous control word.
class ScopedFpMode {
 public:
  explicit ScopedFpMode(FpMode mode) : saved_(mode == FpMode::kFlushToZero) {}

 private:
  fpmode::Scoped saved_;
};
