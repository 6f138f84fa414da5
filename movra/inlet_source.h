// The text forms that say what an inlet receives during a render:
//   a number            held for the whole render
//   T:V,T:V,...         breakpoints, T in seconds (non-decreasing), V the value
//   @FILE               the samples of an audio file
// and the "K=SOURCE" form of the command line that gives one to inlet K.
//
// Parsing never throws and never touches the file system: a result holds
// either the source or a message that names what is wrong.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace movra {

struct ConstantSource {
  double value;  // finite, and finite again once rounded to float
};

struct Breakpoint {
  double time;   // seconds from the start of the render
  double value;  // as ConstantSource::value
};

struct BreakpointSource {
  std::vector<Breakpoint> points;  // at least one, times non-decreasing
};

struct FileSource {
  std::string path;  // not empty
};

using InletSource = std::variant<ConstantSource, BreakpointSource, FileSource>;

struct SourceParse {
  bool ok = false;
  InletSource source = ConstantSource{0.0};
  std::string error;  // set when !ok
};

struct InletAssignment {
  int inlet = 0;
  InletSource source = ConstantSource{0.0};
};

struct AssignmentParse {
  bool ok = false;
  InletAssignment assignment;
  std::string error;  // set when !ok
};

// Largest inlet index accepted by the parser; the instance sets the real bound.
constexpr int kMaxInletIndex = 9999;

// A decimal number, surrounding blanks allowed, a leading '+' allowed. Returns
// false for anything else, including infinities, NaN and values that do not
// fit a 32-bit float.
bool parseSampleValue(std::string_view text, double* value);

SourceParse parseSource(std::string_view text);

// "K=SOURCE", K a decimal inlet index from 0 to kMaxInletIndex.
AssignmentParse parseInletAssignment(std::string_view text);

}  // namespace movra
