// The SOURCE text forms: what each accepted text yields, and the message of
// each rejected one.
#include "movra/inlet_source.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using movra::BreakpointSource;
using movra::ConstantSource;
using movra::FileSource;

struct ConstantCase {
  const char* text;
  double value;
};

TEST(SourceText, NumbersAreConstants) {
  // 3.4e38 lies just below the largest float. 1e-50 would be zero as a float, so its case shows
  // that the parser keeps the value as a double and does not refuse it for being small.
  const ConstantCase cases[] = {
      {"0", 0.0},      {"440", 440.0}, {"-1.5", -1.5}, {"+2", 2.0},        {" 3.25 ", 3.25},
      {"1e3", 1000.0}, {"-0", -0.0},   {".5", 0.5},    {"3.4e38", 3.4e38}, {"1e-50", 1e-50},
  };
  for (const ConstantCase& c : cases) {
    const movra::SourceParse r = movra::parseSource(c.text);
    ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
    // get_if gives null for another kind of source, which fails the test with the text named,
    // where std::get would throw.
    const auto* k = std::get_if<ConstantSource>(&r.source);
    ASSERT_NE(k, nullptr) << c.text;
    EXPECT_EQ(k->value, c.value) << c.text;
    // -0.0 equals 0.0, so only the sign bit shows that the minus of "-0" was kept.
    EXPECT_EQ(std::signbit(k->value), std::signbit(c.value)) << c.text;
  }
}

// The two points at 0.5 form a step from 1 to -1, so their written order carries meaning and must
// survive parsing. Spaces around a point are dropped.
TEST(SourceText, BreakpointsKeepOrderAndEqualTimes) {
  const movra::SourceParse r = movra::parseSource("0:0, 0.5:1,0.5:-1 ,2:+0.25");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& bp = std::get<BreakpointSource>(r.source);
  ASSERT_EQ(bp.points.size(), 4u);
  // Each of these decimals is exact in binary, so plain equality is enough.
  const double expected[4][2] = {{0, 0}, {0.5, 1}, {0.5, -1}, {2, 0.25}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bp.points[i].time, expected[i][0]) << i;
    EXPECT_EQ(bp.points[i].value, expected[i][1]) << i;
  }
  // One point is a valid list.
  const movra::SourceParse one = movra::parseSource("1:7");
  ASSERT_TRUE(one.ok) << one.error;
  EXPECT_EQ(std::get<BreakpointSource>(one.source).points.size(), 1u);
}

// After a leading '@' the colon, comma and space belong to the name and do not start a breakpoint
// list.
TEST(SourceText, FileNamesAreTakenAsWritten) {
  const movra::SourceParse r = movra::parseSource("@dir/a b:1,2.wav");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(std::get<FileSource>(r.source).path, "dir/a b:1,2.wav");
}

// messagePart needs only to occur somewhere in the error, so the wording around it can change
// without breaking a case.
struct BadCase {
  const char* text;
  const char* messagePart;
};

TEST(SourceText, MalformedSourcesNameTheFault) {
  // Hexadecimal, nan and inf are forms that strtod accepts, so the parser has to refuse them
  // itself. 1e39 fits a double but not a float, while 1e400 overflows both. In "0:1:2" the first
  // colon splits, which leaves '1:2' as the value. Times may be equal but not fall, so 0.5 after 1
  // is refused.
  const BadCase cases[] = {
      {"", "empty source"},
      {"   ", "empty source"},
      {"abc", "'abc' is not a number"},
      {"1.5x", "'1.5x' is not a number"},
      {"0x10", "'0x10' is not a number"},
      {"++1", "'++1' is not a number"},
      {"1 2", "'1 2' is not a number"},
      {"nan", "'nan' is not a number"},
      {"inf", "'inf' is not a number"},
      {"-infinity", "is not a number"},
      {"1e39", "'1e39' is not a number that fits a 32-bit float"},
      {"1e400", "is not a number"},
      {"@", "no file name after '@'"},
      {",", "empty breakpoint"},
      {"0:1,", "empty breakpoint"},
      {",0:1", "empty breakpoint"},
      {"0:1,,1:0", "empty breakpoint"},
      {"0:1,2", "breakpoint '2' is not TIME:VALUE"},
      {"x:1", "time 'x' is not a number"},
      {":1", "time '' is not a number"},
      {"nan:1", "time 'nan' is not a number"},
      {"0:", "value '' is not a number"},
      {"0:1:2", "value '1:2' is not a number"},
      {"0:1e39", "value '1e39' is not a number that fits a 32-bit float"},
      {"1:0,0.5:1", "breakpoint '0.5:1' comes before"},
  };
  for (const BadCase& c : cases) {
    const movra::SourceParse r = movra::parseSource(c.text);
    // EXPECT, not ASSERT, lets the remaining cases run after one fails.
    EXPECT_FALSE(r.ok) << "'" << c.text << "' was accepted";
    EXPECT_NE(r.error.find(c.messagePart), std::string::npos)
        << "'" << c.text << "' gave: " << r.error;
  }
}

// The text before the first '=' must be an inlet number, and the text after it goes by the same
// rules as a source on its own, with the same messages.
TEST(SourceText, InletAssignments) {
  const movra::AssignmentParse r = movra::parseInletAssignment("10=0:1,1:0");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.assignment.inlet, 10);
  EXPECT_EQ(std::get<BreakpointSource>(r.assignment.source).points.size(), 2u);

  // The first '=' splits: a file name may hold more.
  const movra::AssignmentParse f = movra::parseInletAssignment("0=@a=b.wav");
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_EQ(std::get<FileSource>(f.assignment.source).path, "a=b.wav");

  // Signs and decimal points are refused even where the value would be whole. 10000 is out of
  // range although it is all digits, and 99999999999 does not even fit a 32-bit int.
  const BadCase cases[] = {
      {"3", "'3' is not INLET=SOURCE"},
      {"=1", "inlet '' is not an inlet number"},
      {"-1=1", "inlet '-1' is not an inlet number"},
      {"+1=1", "inlet '+1' is not an inlet number"},
      {"one=1", "inlet 'one' is not an inlet number"},
      {"1.0=1", "inlet '1.0' is not an inlet number"},
      {"10000=1", "inlet '10000' is not an inlet number"},
      {"99999999999=1", "inlet '99999999999' is not an inlet number"},
      {"2=", "empty source"},
      {"2=x", "'x' is not a number"},
  };
  for (const BadCase& c : cases) {
    const movra::AssignmentParse a = movra::parseInletAssignment(c.text);
    EXPECT_FALSE(a.ok) << "'" << c.text << "' was accepted";
    EXPECT_NE(a.error.find(c.messagePart), std::string::npos)
        << "'" << c.text << "' gave: " << a.error;
  }
}

}  // namespace
