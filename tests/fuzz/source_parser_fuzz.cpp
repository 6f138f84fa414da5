// The movra command's SOURCE parser (number, T:V breakpoints, @FILE) and its
// K=SOURCE form, under arbitrary text. Properties: a parse either succeeds
// with a source that keeps its invariants or fails with a message; accepted
// numbers and breakpoint lists read back to the same values when printed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include "movra/inlet_source.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void checkValue(double v) {
  FUZZ_CHECK(std::isfinite(v));
  FUZZ_CHECK(std::isfinite(static_cast<float>(v)));
}

std::string printed(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

void checkSource(const movra::InletSource& source) {
  if (const auto* k = std::get_if<movra::ConstantSource>(&source)) {
    checkValue(k->value);
    const movra::SourceParse again = movra::parseSource(printed(k->value));
    FUZZ_CHECK(again.ok);
    const auto* same = std::get_if<movra::ConstantSource>(&again.source);
    FUZZ_CHECK(same != nullptr && same->value == k->value);
  } else if (const auto* bp = std::get_if<movra::BreakpointSource>(&source)) {
    FUZZ_CHECK(!bp->points.empty());
    std::string text;
    for (std::size_t i = 0; i < bp->points.size(); ++i) {
      FUZZ_CHECK(std::isfinite(bp->points[i].time));
      checkValue(bp->points[i].value);
      if (i > 0) FUZZ_CHECK(bp->points[i - 1].time <= bp->points[i].time);
      if (i > 0) text += ',';
      text += printed(bp->points[i].time) + ":" + printed(bp->points[i].value);
    }
    const movra::SourceParse again = movra::parseSource(text);
    FUZZ_CHECK(again.ok);
    const auto* same = std::get_if<movra::BreakpointSource>(&again.source);
    FUZZ_CHECK(same != nullptr && same->points.size() == bp->points.size());
    for (std::size_t i = 0; i < bp->points.size(); ++i) {
      FUZZ_CHECK(same->points[i].time == bp->points[i].time);
      FUZZ_CHECK(same->points[i].value == bp->points[i].value);
    }
  } else {
    FUZZ_CHECK(!std::get<movra::FileSource>(source).path.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  double value = 0.0;
  if (movra::parseSampleValue(text, &value)) checkValue(value);

  const movra::SourceParse source = movra::parseSource(text);
  if (source.ok) {
    checkSource(source.source);
  } else {
    FUZZ_CHECK(!source.error.empty());
  }

  const movra::AssignmentParse assignment = movra::parseInletAssignment(text);
  if (assignment.ok) {
    FUZZ_CHECK(assignment.assignment.inlet >= 0);
    FUZZ_CHECK(assignment.assignment.inlet <= movra::kMaxInletIndex);
    checkSource(assignment.assignment.source);
    // The source is what parseSource makes of the text after the first '='.
    const movra::SourceParse rest = movra::parseSource(text.substr(text.find('=') + 1));
    FUZZ_CHECK(rest.ok && rest.source.index() == assignment.assignment.source.index());
  } else {
    FUZZ_CHECK(!assignment.error.empty());
  }
  return 0;
}
