// Every golden case rendered through the embedded host must hash to the
// committed table, on every architecture and in every build configuration.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/golden/golden_cases.h"
#include "tests/golden/golden_render.h"
#include "tests/support/sha256.h"

namespace {

using Rows = std::vector<std::pair<std::string, golden::TableEntry>>;

const Rows& table() {
  static const Rows rows = [] {
    Rows r;
    std::string error;
    if (!golden::readTable(GOLDEN_TABLE, &r, &error)) ADD_FAILURE() << error;
    return r;
  }();
  return rows;
}

TEST(GoldenTable, ListsEveryCaseOnceInOrder) {
  std::vector<std::string> listed;
  for (const auto& row : table()) listed.push_back(row.first);
  std::vector<std::string> expected;
  for (const golden::Case& c : golden::cases()) expected.push_back(c.name);
  EXPECT_EQ(expected, listed) << "regenerate the table with write_golden_table";
  EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size())
      << "case names must be unique";
}

class GoldenRender : public testing::TestWithParam<golden::Case> {};

TEST_P(GoldenRender, SamplesHashToTheTable) {
  const golden::Case& c = GetParam();
  const golden::TableEntry* entry = nullptr;
  for (const auto& row : table()) {
    if (row.first == c.name) entry = &row.second;
  }
  ASSERT_NE(entry, nullptr) << c.name << " is not in " << GOLDEN_TABLE;

  std::string error;
  const std::vector<float> samples = golden::render(c, &error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(int(samples.size()), entry->samples);
  // The table holds only inputs on which every architecture agrees, which
  // excludes every output that is not finite.
  int nonFinite = 0;
  int sounding = 0;
  for (float s : samples) {
    nonFinite += !std::isfinite(s);
    sounding += s != 0.0f;
  }
  EXPECT_EQ(nonFinite, 0);
  EXPECT_GT(sounding, int(samples.size()) / 10) << "a case that is mostly silent tests little";
  EXPECT_EQ(sampleDigest(samples), entry->digest);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenRender, testing::ValuesIn(golden::cases()),
                         [](const testing::TestParamInfo<golden::Case>& info) {
                           return info.param.name;
                         });

}  // namespace
