// The samples one inlet receives during a render, produced block by block.
#pragma once

#include <cstdint>
#include <vector>

#include "movra/inlet_source.h"

namespace movra {

class InletSignal {
 public:
  // An inlet with no source: it holds 0.
  InletSignal() = default;

  static InletSignal constant(double value);
  // Breakpoint times are turned into sample positions at samplingRate.
  static InletSignal breakpoints(std::vector<Breakpoint> points, int samplingRate);
  // Sample n of the inlet is samples[n], then 0 after the end.
  static InletSignal samples(std::vector<float> samples);

  // Writes the inlet's samples start .. start + count - 1 into out.
  void fill(int64_t start, int count, float* out) const;

 private:
  enum class Kind { kConstant, kBreakpoints, kSamples };
  float breakpointValue(int64_t n) const;

  Kind kind_ = Kind::kConstant;
  float constant_ = 0.0f;
  std::vector<Breakpoint> points_;
  double rate_ = 1.0;
  std::vector<float> samples_;
};

}  // namespace movra
