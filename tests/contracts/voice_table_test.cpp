// Every voice table of a list (compiled once per list, with its
// movra_voices.h): the table agrees with the processor, its inlet rows are in
// order with unique symbols, every control's range holds its default and
// its named values, and the text the class files are made of is whole
// lines. Across the list no two voices share a name in any host.
#include "contracts/voice_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "movra_voices.h"

namespace {

bool wholeLines(const char* text) {
  const std::string s = text;
  return !s.empty() && s.back() == '\n';
}

template <class Voice>
void checkVoice() {
  const movra::VoiceTable& t = Voice::kTable;
  SCOPED_TRACE(t.className);
  typename Voice::Processor processor;
  EXPECT_EQ(processor.getNumInputs(), t.inletCount);
  EXPECT_EQ(processor.getNumOutputs(), 1);
  std::set<std::string> symbols;
  for (int k = 0; k < t.inletCount; ++k) {
    const movra::InletInfo& inlet = t.inlets[k];
    SCOPED_TRACE(inlet.symbol);
    EXPECT_EQ(inlet.index, k);
    EXPECT_TRUE(symbols.insert(inlet.symbol).second) << "symbol twice";
    EXPECT_TRUE(inlet.symbol[0] >= 'a' && inlet.symbol[0] <= 'z') << "not an argument name";
    EXPECT_TRUE(inlet.meaning && inlet.unit);
    const movra::ControlInfo& c = t.views[k].control;
    if (!c.name) continue;
    EXPECT_LT(c.minimum, c.maximum);
    EXPECT_GE(c.defaultValue, c.minimum);
    EXPECT_LE(c.defaultValue, c.maximum);
    EXPECT_EQ(c.points == nullptr, c.pointCount == 0);
    if (c.integer) {
      EXPECT_EQ(c.defaultValue, std::floor(c.defaultValue));
    }
    std::set<std::string> labels;
    for (int p = 0; p < c.pointCount; ++p) {
      EXPECT_GE(float(c.points[p].value), c.minimum);
      EXPECT_LE(float(c.points[p].value), c.maximum);
      EXPECT_TRUE(labels.insert(c.points[p].label).second) << c.points[p].label;
    }
  }
  EXPECT_TRUE(wholeLines(t.scComment));
  EXPECT_TRUE(!t.scPrelude || wholeLines(t.scPrelude));
}

template <class... Voices>
void checkList(movra::VoiceList<Voices...>) {
  (checkVoice<Voices>(), ...);
  std::set<std::string> names;
  for (const movra::VoiceTable* t : {&Voices::kTable...}) {
    for (const char* name : {t->className, t->scUnit, t->lv2Id}) {
      EXPECT_TRUE(names.insert(name).second) << name << " twice in the list";
    }
  }
}

TEST(MOVRA_VOICE_TABLE_SUITE, TablesAgreeWithTheProcessorsAndHoldTogether) {
  checkList(movra::Voices{});
}

}  // namespace
