#include "movra/inlet_signal.h"

#include <algorithm>

namespace movra {

InletSignal InletSignal::constant(double value) {
  InletSignal s;
  s.constant_ = static_cast<float>(value);
  return s;
}

InletSignal InletSignal::breakpoints(std::vector<Breakpoint> points, int samplingRate) {
  InletSignal s;
  s.kind_ = Kind::kBreakpoints;
  s.points_ = std::move(points);
  s.rate_ = samplingRate;
  return s;
}

InletSignal InletSignal::samples(std::vector<float> samples) {
  InletSignal s;
  s.kind_ = Kind::kSamples;
  s.samples_ = std::move(samples);
  return s;
}

// Sample n sits at time n / rate. The comparison is made on that time, not
// on time × rate, so that a point written in decimal seconds lands on the
// sample it names whenever the decimal product is a whole number: both
// n / rate and the parsed time are the double nearest to the same value.
float InletSignal::breakpointValue(int64_t n) const {
  const double t = static_cast<double>(n) / rate_;
  // First point strictly later than t; the one before it is the last point
  // at or before t, so of two points at one time the later one holds.
  const auto next =
      std::upper_bound(points_.begin(), points_.end(), t,
                       [](double time, const Breakpoint& p) { return time < p.time; });
  if (next == points_.begin()) return static_cast<float>(points_.front().value);
  if (next == points_.end()) return static_cast<float>(points_.back().value);
  const Breakpoint& a = *(next - 1);
  const Breakpoint& b = *next;  // b.time > a.time here
  const double v = a.value + (b.value - a.value) * ((t - a.time) / (b.time - a.time));
  return static_cast<float>(v);
}

void InletSignal::fill(int64_t start, int count, float* out) const {
  switch (kind_) {
    case Kind::kConstant:
      std::fill(out, out + count, constant_);
      break;
    case Kind::kBreakpoints:
      for (int i = 0; i < count; ++i) out[i] = breakpointValue(start + i);
      break;
    case Kind::kSamples: {
      const int64_t size = static_cast<int64_t>(samples_.size());
      for (int i = 0; i < count; ++i) {
        const int64_t n = start + i;
        out[i] = (n >= 0 && n < size) ? samples_[n] : 0.0f;
      }
      break;
    }
  }
}

}  // namespace movra
