// The renders of the golden table: both voices at many host rates and
// vector lengths, with modulators slow and fast, negative frequencies, every
// pair of korvid's envelope selectors, note resets and duration changes.
// Their inputs are built from float arithmetic alone (no library function),
// so every architecture feeds the voices the same samples.
#pragma once

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace golden {

constexpr int kInlets = 11;

enum class Voice { kSelvan, kKorvid };

// From sample `from` on: value + slope * (i - from), in single precision.
struct Segment {
  int from;
  float value;
  float slope;
};

// One inlet's signal: its segments in increasing order of `from`; empty is 0.
struct Signal {
  std::vector<Segment> segments;
  float at(int i) const;
};

struct Case {
  std::string name;  // letters, digits and '_' only
  Voice voice;
  float hostRate;    // what the host reports; the voice gets it truncated
  int vectorLength;  // the last call is shorter where it does not divide samples
  int samples;
  std::array<Signal, kInlets> inlets;
};

// Every case, in the order of the table; names are unique.
const std::vector<Case>& cases();

inline void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace golden
