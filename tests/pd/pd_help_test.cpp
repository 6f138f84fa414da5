// The help patches beside the externals: each names every inlet with its
// meaning and unit as the voice's inlet table gives them, opens in Pure
// Data without a console error, and sounds once DSP is on. The guide's
// inlet tables follow the same table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contracts/inlet_table.h"
#include "tests/pd/pd_harness.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace {

using pdtest::shellQuoted;

struct HelpCase {
  const char* name;
  const movra::InletInfo* inlets;
  int count;
};

const HelpCase kCases[] = {{"korvid~", korvid::kInlets, korvid::kInletCount},
                           {"selvan~", selvan::kInlets, selvan::kInletCount}};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.name;
}

std::string caseName(const testing::TestParamInfo<HelpCase>& info) {
  std::string name = info.param.name;
  return name.substr(0, name.find('~'));
}

std::string helpPath(const HelpCase& c) {
  return std::string(PD_EXTERNAL_DIR) + "/" + c.name + "-help.pd";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Text as a Pure Data patch file holds it: commas and semicolons are atoms
// of their own, escaped.
std::string patchText(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == ',' || ch == ';')
      out += std::string(" \\") + ch;
    else
      out += ch;
  }
  return out;
}

// The comment line of one inlet, as written in the help patch: the text,
// then the record's end or the comment's width (", f N").
std::string inletLine(const movra::InletInfo& inlet) {
  return patchText(std::to_string(inlet.index) + " " + inlet.symbol + ": " + inlet.meaning + " (" +
                   inlet.unit + ")");
}
bool holdsLine(const std::string& patch, const std::string& line) {
  return patch.find(line + ";") != std::string::npos ||
         patch.find(line + ", f ") != std::string::npos;
}

class PdHelp : public testing::TestWithParam<HelpCase> {
 protected:
  void SetUp() override {
    ASSERT_FALSE(std::string(PD_EXECUTABLE).empty())
        << "Pure Data (pd) was not found when configuring";
  }
};

TEST_P(PdHelp, NamesEveryInletWithItsMeaningAndUnit) {
  const std::string patch = readFile(helpPath(GetParam()));
  ASSERT_FALSE(patch.empty()) << helpPath(GetParam()) << " is missing";
  for (int k = 0; k < GetParam().count; ++k) {
    const std::string line = inletLine(GetParam().inlets[k]);
    EXPECT_TRUE(holdsLine(patch, line)) << "no line \"" << line << "\"";
  }
  EXPECT_NE(patch.find("docs/puredata.md"), std::string::npos) << "no pointer to more";
}

// The guide's table of the voice's inlets follows the same table.
TEST_P(PdHelp, TheGuideListsEveryInletAsTheTableDoes) {
  const std::string guide = readFile(PD_GUIDE);
  ASSERT_FALSE(guide.empty()) << PD_GUIDE << " is missing";
  const std::string heading = std::string("\n") + GetParam().name + ":\n";
  const std::size_t at = guide.find(heading);
  ASSERT_NE(at, std::string::npos) << "no table for " << GetParam().name;
  for (int k = 0; k < GetParam().count; ++k) {
    const movra::InletInfo& inlet = GetParam().inlets[k];
    const std::string row = "| " + std::to_string(inlet.index) + " | " + inlet.symbol + " | " +
                            inlet.meaning + " | " + inlet.unit + " |";
    EXPECT_NE(guide.find(row, at), std::string::npos) << "no row \"" << row << "\"";
  }
}

// Opens `patch` where it lies, with no search path, turns DSP on and quits.
pdtest::CommandResult openInPlace(const std::string& patch, const std::string& dir) {
  return pdtest::runProgram(
      PD_EXECUTABLE,
      {"-nrt", "-nogui", "-nosound", "-batch", "-noprefs", "-send", "pd dsp 1; pd quit", patch},
      dir, 45);
}

// Opened where it lies, without a search path: Pure Data finds the external
// beside the help patch, as it does from the Help menu.
TEST_P(PdHelp, OpensBesideTheExternalWithoutAConsoleError) {
  const std::string dir = pdtest::freshDir(std::string("help_open_") + caseName({GetParam(), 0}));
  const pdtest::CommandResult run = openInPlace(helpPath(GetParam()), dir);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(pdtest::countLines(run.output, "Movra DSP object"), 1) << run.output;
  for (const std::string& line : pdtest::problemLines(run.output)) ADD_FAILURE() << line;
}

// The object number of the last object of each class named in `classes` (-1
// where there is none), and the number of objects. Objects are numbered in
// the order of their records; canvas records, [declare]'s own record, coords
// and connections are not objects, and a subpatch is one object, numbered
// where it is restored, whatever it holds.
struct PatchObjects {
  std::vector<int> last;
  int count = 0;
};
PatchObjects numberObjects(const std::string& patch, const std::vector<std::string>& classes) {
  PatchObjects found{std::vector<int>(classes.size(), -1), 0};
  int depth = 0;
  for (std::size_t at = 0; at < patch.size();) {
    std::size_t end = patch.find(";\n", at);
    if (end == std::string::npos) end = patch.size();
    const std::string record = patch.substr(at, end - at);
    at = end + 2;
    if (record.rfind("#N canvas", 0) == 0) {
      ++depth;
      continue;
    }
    if (depth > 1) {
      if (record.rfind("#X restore", 0) == 0 && --depth == 1) ++found.count;
      continue;
    }
    if (record.rfind("#N ", 0) == 0 || record.rfind("#X connect", 0) == 0 ||
        record.rfind("#X declare", 0) == 0 || record.rfind("#X coords", 0) == 0)
      continue;
    if (record.rfind("#X obj", 0) == 0 && record.size() > 8) {
      // The last word, before the box's width (", f N") where one is set.
      const std::string text = record.substr(0, record.rfind(", f "));
      const std::string last = text.substr(text.rfind(' ') + 1);
      for (std::size_t k = 0; k < classes.size(); ++k)
        if (last == classes[k]) found.last[k] = found.count;
    }
    ++found.count;
  }
  return found;
}

// An outlet to record: the object's number and the name of its array, which
// is written to dir/<name>.wav.
struct Recording {
  int object;
  std::string name;
};

// Writes `patch` as a copy in dir with a recorder on each outlet of
// `recordings` (patch holding `objects` objects): "pdtest symbol DIR" turns
// DSP on, records `frames` samples of each, writes the files and quits. Runs
// it and reports every console line that tells of a problem.
void runRecordingCopy(const std::string& patch, int objects,
                      const std::vector<Recording>& recordings, int frames,
                      const std::string& dir) {
  const int n = objects;
  const int k = static_cast<int>(recordings.size());
  std::ostringstream text;
  text << patch << "#X obj 900 20 r pdtest;\n"
       << "#X obj 900 50 t b b a;\n"
       << "#X msg 900 80 \\; pd dsp 1;\n";
  // Each object on a row of its own below the last.
  int y = 80;
  const auto at = [&y](const char* kind) {
    y += 30;
    return std::string("#X ") + kind + " 900 " + std::to_string(y) + " ";
  };
  for (const Recording& r : recordings) text << at("obj") << "tabwrite~ " << r.name << ";\n";
  for (const Recording& r : recordings)
    text << at("obj") << "array define " << r.name << " " << frames << ";\n";
  // A clock due inside a block fires before that block's DSP tick, so the
  // write waits a block more than the recording lasts.
  text << at("obj") << "delay " << frames + 64 << " 1 samp;\n"
       << at("obj") << "symbol;\n"
       << at("obj") << "t b a;\n"
       << at("msg");
  for (int i = 0; i < k; ++i) {
    const std::string& name = recordings[size_t(i)].name;
    text << (i ? " \\, " : "") << "write -bytes 4 \\$1/" << name << ".wav " << name;
  }
  text << ";\n" << at("obj") << "soundfiler;\n" << at("msg") << "\\; pd quit;\n";
  // Objects n .. n + 2 start DSP, then the recorders and arrays, then the
  // delay d and what writes the files after it.
  const int d = n + 3 + 2 * k;
  std::vector<std::array<int, 4>> links = {{n, 0, n + 1, 0}, {n + 1, 1, n + 2, 0}};
  for (int i = 0; i < k; ++i) {
    links.push_back({n + 1, 1, n + 3 + i, 0});
    links.push_back({recordings[size_t(i)].object, 0, n + 3 + i, 0});
  }
  links.insert(links.end(), {{n + 1, 0, d, 0},
                             {n + 1, 2, d + 1, 1},
                             {d, 0, d + 1, 0},
                             {d + 1, 0, d + 2, 0},
                             {d + 2, 1, d + 3, 0},
                             {d + 3, 0, d + 4, 0},
                             {d + 2, 0, d + 5, 0}});
  for (const auto& l : links)
    text << "#X connect " << l[0] << " " << l[1] << " " << l[2] << " " << l[3] << ";\n";
  const std::string copy = dir + "/recorded.pd";
  std::ofstream(copy) << text.str();
  const pdtest::CommandResult run = pdtest::runPdPatch(copy, dir);
  EXPECT_EQ(run.status, 0) << run.output;
  for (const std::string& line : pdtest::problemLines(run.output)) ADD_FAILURE() << line;
}

float peakOf(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// A copy of the help patch with a recorder on the demo voice's outlet: one
// second after DSP goes on, the voice has sounded.
TEST_P(PdHelp, DemoSoundsOnceDspIsOn) {
  const std::string dir = pdtest::freshDir(std::string("help_sound_") + caseName({GetParam(), 0}));
  std::string patch = readFile(helpPath(GetParam()));
  ASSERT_FALSE(patch.empty());

  // The demo voice is the last object of the class.
  const PatchObjects objects = numberObjects(patch, {GetParam().name});
  const int voice = objects.last[0];
  ASSERT_GE(voice, 0) << "no " << GetParam().name << " in the help patch";
  runRecordingCopy(patch, objects.count, {{voice, "help"}}, 44100, dir);
  const pdtest::Audio recorded = pdtest::readAudio(dir + "/help.wav");
  ASSERT_EQ(recorded.error, "");
  ASSERT_EQ(recorded.frames(), 44100);
  EXPECT_GT(peakOf(recorded.samples), 0.05f) << "the demo is silent";
}

INSTANTIATE_TEST_SUITE_P(BothExternals, PdHelp, testing::ValuesIn(kCases), caseName);

// The example patch, opened from where it lies with no search path: its
// [declare] finds both externals in the build. It names the default build's
// folder, so only that build can check it.
#if PD_EXAMPLE_FINDS_THIS_BUILD
TEST(PdExample, OpensFromTheRepositoryWithoutAConsoleError) {
  const std::string dir = pdtest::freshDir("example_open");
  const pdtest::CommandResult run = openInPlace(PD_EXAMPLE, dir);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(pdtest::countLines(run.output, "Movra DSP object"), 2) << run.output;
  for (const std::string& line : pdtest::problemLines(run.output)) ADD_FAILURE() << line;
}
#endif

// A copy of the example with a recorder on each voice's outlet: over two
// seconds of DSP, korvid~ plays its notes and selvan~ its tone, each as loud
// as the patch's amplitudes make it.
TEST(PdExample, BothVoicesSoundOnceDspIsOn) {
  const std::string dir = pdtest::freshDir("example_sound");
  const std::string patch = readFile(PD_EXAMPLE);
  ASSERT_FALSE(patch.empty());
  const PatchObjects objects = numberObjects(patch, {"korvid~", "selvan~"});
  const int korvid = objects.last[0], selvan = objects.last[1];
  ASSERT_GE(korvid, 0) << "no korvid~ in the example";
  ASSERT_GE(selvan, 0) << "no selvan~ in the example";
  constexpr int kFrames = 2 * 44100;
  runRecordingCopy(patch, objects.count, {{korvid, "korvid"}, {selvan, "selvan"}}, kFrames, dir);
  // korvid~'s amplitude is 0.3 and its index-0 shape starts at 1; selvan~'s
  // is 0.2 x 1.
  const struct {
    const char* file;
    float peakAbove;
  } voices[] = {{"korvid.wav", 0.25f}, {"selvan.wav", 0.19f}};
  for (const auto& v : voices) {
    const pdtest::Audio recorded = pdtest::readAudio(dir + "/" + v.file);
    ASSERT_EQ(recorded.error, "") << v.file;
    ASSERT_EQ(recorded.frames(), kFrames) << v.file;
    EXPECT_GT(peakOf(recorded.samples), v.peakAbove) << v.file;
  }
}

}  // namespace
