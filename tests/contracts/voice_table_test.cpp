// Every voice table of a list (compiled once per list, with its
// movra_voices.h): the table agrees with the processor, its inlet rows are in
// order with unique symbols, every control's range holds its default and
// its named values, the text the class files are made of is whole lines,
// and what the web page takes beyond the table fits the table. Across the
// list no two voices share a name in any host.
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

void checkRange(const movra::ControlInfo& c) {
  EXPECT_LT(c.minimum, c.maximum);
  EXPECT_GE(c.defaultValue, c.minimum);
  EXPECT_LE(c.defaultValue, c.maximum);
  if (c.integer) {
    EXPECT_EQ(c.defaultValue, std::floor(c.defaultValue));
  }
}

bool inletOrNone(const movra::VoiceTable& t, int k) {
  return k >= -1 && k < t.inletCount;
}

// What the web page takes beyond the table: note inlets of the voice's, a
// control of its own at most once per inlet, each with a range that holds
// its default, and shapes that every whole selector value in its control's
// range picks.
template <class Voice>
void checkWebView() {
  const movra::VoiceTable& t = Voice::kTable;
  const movra::WebView& web = movra::WebViewOf<Voice>::kView;
  EXPECT_TRUE(inletOrNone(t, web.noteFrequency));
  EXPECT_TRUE(inletOrNone(t, web.noteVelocity));
  EXPECT_TRUE(inletOrNone(t, web.noteReset));
  EXPECT_EQ(web.controls == nullptr, web.controlCount == 0);
  std::set<int> inlets;
  for (int i = 0; i < web.controlCount; ++i) {
    const movra::DirectControl& d = web.controls[i];
    SCOPED_TRACE(d.control.name);
    EXPECT_TRUE(d.inlet >= 0 && d.inlet < t.inletCount);
    EXPECT_TRUE(inlets.insert(d.inlet).second) << "a second control for inlet " << d.inlet;
    EXPECT_TRUE(d.control.name);
    checkRange(d.control);
  }
  EXPECT_EQ(web.shape == nullptr, web.shapeCount == 0);
  for (int v = 0; v < web.shapeCount; ++v) EXPECT_TRUE(web.shape(v)) << "shape " << v;
  for (int s : web.shapeSelectors) {
    EXPECT_TRUE(inletOrNone(t, s));
    if (s < 0) continue;
    EXPECT_GT(web.shapeCount, 0);
    EXPECT_GT(web.shapeSize, 0);
    const movra::ControlInfo c = movra::webControl(t, web, s);
    EXPECT_TRUE(c.integer) << "selector " << s;
    EXPECT_EQ(c.minimum, 0.0f) << "selector " << s;
    EXPECT_EQ(c.maximum, float(web.shapeCount - 1)) << "selector " << s;
  }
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
    checkRange(c);
    EXPECT_EQ(c.points == nullptr, c.pointCount == 0);
    std::set<std::string> labels;
    for (int p = 0; p < c.pointCount; ++p) {
      EXPECT_GE(float(c.points[p].value), c.minimum);
      EXPECT_LE(float(c.points[p].value), c.maximum);
      EXPECT_TRUE(labels.insert(c.points[p].label).second) << c.points[p].label;
    }
  }
  EXPECT_TRUE(wholeLines(t.scComment));
  EXPECT_TRUE(!t.scPrelude || wholeLines(t.scPrelude));
  checkWebView<Voice>();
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
