/*
 * Turns the text of an inlet assignment into a typed source or an error message.
 * parseInletAssignment splits off the inlet number and passes the rest to parseSource, which picks
 * the file, breakpoint or constant form from the characters it finds. Numbers go through
 * parseFinite, and those used as sample values also through parseSampleValue. Work is done on
 * views into the caller's text, but results hold their own strings and points, so they may outlive
 * it.
 */
#include "movra/inlet_source.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace movra {
namespace {

std::string_view trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A finite decimal number; from_chars is locale-independent and reads the
// whole token or nothing.
bool parseFinite(std::string_view text, double* value) {
  std::string_view s = trim(text);
  // from_chars refuses a leading '+', so one is dropped here; a second one, as in "++5", is
  // refused below.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end check refuses trailing text such as "1.5x". from_chars also accepts "inf" and "nan",
  // which isfinite turns away. On failure *value is left untouched.
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

std::string quoted(std::string_view s) {
  return "'" + std::string(s) + "'";
}

SourceParse failure(std::string message) {
  SourceParse r;
  r.error = std::move(message);
  return r;
}

SourceParse parseBreakpoints(std::string_view text) {
  BreakpointSource bp;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // A trailing or doubled comma ends up here: "0:1," yields the item "0:1" and then an empty
    // one.
    if (trim(item).empty()) return failure("empty breakpoint in " + quoted(text));
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos)
      return failure("breakpoint " + quoted(trim(item)) + " is not TIME:VALUE");
    Breakpoint p{};
    // The split is at the first colon, so in "1:2:3" the value text is "2:3", which then fails as
    // a number.
    const std::string_view timeText = item.substr(0, colon);
    const std::string_view valueText = item.substr(colon + 1);
    if (!parseFinite(timeText, &p.time))
      return failure("breakpoint " + quoted(trim(item)) + ": time " + quoted(trim(timeText)) +
                     " is not a number");
    if (!parseSampleValue(valueText, &p.value))
      return failure("breakpoint " + quoted(trim(item)) + ": value " + quoted(trim(valueText)) +
                     " is not a number that fits a 32-bit float");
    // Equal times pass, because two points at one time make a step. The order matters later:
    // InletSignal finds its place among the points by binary search.
    if (!bp.points.empty() && p.time < bp.points.back().time)
      return failure("breakpoint " + quoted(trim(item)) +
                     " comes before the time of the one before it");
    bp.points.push_back(p);
    // The last item is stored before the loop ends, so a successful result has at least one point.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  SourceParse r;
  r.ok = true;
  r.source = std::move(bp);
  return r;
}

}  // namespace

bool parseSampleValue(std::string_view text, double* value) {
  double v = 0.0;
  if (!parseFinite(text, &v)) return false;
  // A double can be finite and still exceed the float range: 1e39 passes parseFinite but is
  // refused here, the float limit being about 3.4e38.
  if (!std::isfinite(static_cast<float>(v))) return false;
  *value = v;
  return true;
}

SourceParse parseSource(std::string_view text) {
  const std::string_view s = trim(text);
  if (s.empty()) return failure("empty source");
  // This test comes before the search for ':' and ',', so a file name may contain both, as in
  // "@C:\a,b.wav".
  if (s.front() == '@') {
    // The path is taken as written after '@', blanks included.
    const std::string_view path = text.substr(text.find('@') + 1);
    if (path.empty()) return failure("no file name after '@'");
    SourceParse r;
    r.ok = true;
    r.source = FileSource{std::string(path)};
    return r;
  }
  if (s.find(':') != std::string_view::npos || s.find(',') != std::string_view::npos)
    return parseBreakpoints(s);
  double v = 0.0;
  if (!parseSampleValue(s, &v))
    return failure(quoted(s) + " is not a number that fits a 32-bit float");
  SourceParse r;
  r.ok = true;
  r.source = ConstantSource{v};
  return r;
}

AssignmentParse parseInletAssignment(std::string_view text) {
  AssignmentParse r;
  // Only the first '=' separates, so "0=@a=b.wav" gives inlet 0 the file "a=b.wav".
  const std::size_t eq = text.find('=');
  if (eq == std::string_view::npos) {
    r.error = quoted(text) + " is not INLET=SOURCE";
    return r;
  }
  const std::string_view index = trim(text.substr(0, eq));
  int k = -1;
  const auto [end, ec] = std::from_chars(index.data(), index.data() + index.size(), k);
  // " 3 " is accepted once trimmed. "1.5" stops early at the point, "+1" is not read as an
  // integer, "-1" parses but is below 0, and a number too large for int sets ec.
  if (index.empty() || ec != std::errc() || end != index.data() + index.size() || k < 0 ||
      k > kMaxInletIndex) {
    r.error = "inlet " + quoted(index) + " is not an inlet number (0, 1, 2, ...)";
    return r;
  }
  const SourceParse source = parseSource(text.substr(eq + 1));
  if (!source.ok) {
    r.error = source.error;
    return r;
  }
  r.ok = true;
  r.assignment.inlet = k;
  r.assignment.source = source.source;
  return r;
}

}  // namespace movra
