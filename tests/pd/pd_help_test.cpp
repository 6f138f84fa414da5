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
#include "korvid.h"
#include "pd_harness.h"
#include "selvan.h"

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

// The comment line of one inlet, as written in the help patch.
std::string inletLine(const movra::InletInfo& inlet) {
  return patchText(std::to_string(inlet.index) + " " + inlet.symbol + ": " + inlet.meaning + " (" +
                   inlet.unit + ")") +
         ";";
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
    EXPECT_NE(patch.find(line), std::string::npos) << "no line \"" << line << "\"";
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

// Opened where it lies, without a search path: Pure Data finds the external
// beside the help patch, as it does from the Help menu.
TEST_P(PdHelp, OpensBesideTheExternalWithoutAConsoleError) {
  const std::string dir = pdtest::freshDir(std::string("help_open_") + caseName({GetParam(), 0}));
  const pdtest::CommandResult run = pdtest::runCommand(
      std::string("timeout 45 ") + shellQuoted(PD_EXECUTABLE) +
          " -nogui -nosound -batch -noprefs -send " + shellQuoted("pd dsp 1; pd quit") + " " +
          shellQuoted(helpPath(GetParam())),
      dir);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(pdtest::countLines(run.output, "Movra DSP object"), 1) << run.output;
  for (const std::string& line : pdtest::problemLines(run.output)) ADD_FAILURE() << line;
}

// Writes `patch` with `added` objects and their `links` appended as a copy in
// dir, runs it (its recorders are started by "pdtest symbol DIR") and
// reports every console line that tells of a problem.
pdtest::CommandResult runExtendedCopy(const std::string& patch, const std::string& added,
                                      const std::vector<std::array<int, 4>>& links,
                                      const std::string& dir) {
  std::ostringstream text;
  text << patch << added;
  for (const auto& l : links) {
    text << "#X connect " << l[0] << " " << l[1] << " " << l[2] << " " << l[3] << ";\n";
  }
  const std::string copy = dir + "/recorded.pd";
  std::ofstream(copy) << text.str();
  const pdtest::CommandResult run = pdtest::runPdPatch(copy, dir);
  EXPECT_EQ(run.status, 0) << run.output;
  for (const std::string& line : pdtest::problemLines(run.output)) ADD_FAILURE() << line;
  return run;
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

  // Objects are numbered in the order of their lines; the demo voice is the
  // last object of the class.
  std::istringstream lines(patch);
  int objects = 0;
  int voice = -1;
  const std::string voiceLine = std::string(" ") + GetParam().name + ";";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#X connect", 0) == 0 || line.rfind("#N canvas", 0) == 0) continue;
    if (line.rfind("#X obj", 0) == 0 && line.size() >= voiceLine.size() &&
        line.compare(line.size() - voiceLine.size(), voiceLine.size(), voiceLine) == 0) {
      voice = objects;
    }
    ++objects;
  }
  ASSERT_GE(voice, 0) << "no " << GetParam().name << " in the help patch";
  const int n = objects;
  std::ostringstream add;
  add << "#X obj 900 20 r pdtest;\n"
      << "#X obj 900 50 t b b a;\n"
      << "#X msg 900 80 \\; pd dsp 1;\n"
      << "#X obj 900 110 tabwrite~ helpout;\n"
      << "#X obj 900 140 array define helpout 44100;\n"
      << "#X obj 900 170 delay 44100 1 samp;\n"
      << "#X obj 900 200 symbol;\n"
      << "#X obj 900 230 t b a;\n"
      << "#X msg 900 260 write -bytes 4 \\$1/help.wav helpout;\n"
      << "#X obj 900 290 soundfiler;\n"
      << "#X msg 900 320 \\; pd quit;\n";
  runExtendedCopy(patch, add.str(),
                  {{n, 0, n + 1, 0},
                   {n + 1, 1, n + 2, 0},
                   {n + 1, 1, n + 3, 0},
                   {voice, 0, n + 3, 0},
                   {n + 1, 0, n + 5, 0},
                   {n + 1, 2, n + 6, 1},
                   {n + 5, 0, n + 6, 0},
                   {n + 6, 0, n + 7, 0},
                   {n + 7, 1, n + 8, 0},
                   {n + 8, 0, n + 9, 0},
                   {n + 7, 0, n + 10, 0}},
                  dir);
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
  const pdtest::CommandResult run =
      pdtest::runCommand(std::string("timeout 45 ") + shellQuoted(PD_EXECUTABLE) +
                             " -nogui -nosound -batch -noprefs -send " +
                             shellQuoted("pd dsp 1; pd quit") + " " + shellQuoted(PD_EXAMPLE),
                         dir);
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
  // Objects are numbered in the order of their records; canvas lines,
  // [declare]'s own record and connections are not objects.
  int objects = 0, korvid = -1, selvan = -1;
  for (std::size_t at = 0; at < patch.size();) {
    std::size_t end = patch.find(";\n", at);
    if (end == std::string::npos) end = patch.size();
    const std::string record = patch.substr(at, end - at);
    at = end + 2;
    if (record.rfind("#N ", 0) == 0 || record.rfind("#X connect", 0) == 0 ||
        record.rfind("#X declare", 0) == 0 || record.rfind("#X coords", 0) == 0)
      continue;
    if (record.rfind("#X obj", 0) == 0 && record.size() > 8) {
      const std::string last = record.substr(record.rfind(' ') + 1);
      if (last == "korvid~") korvid = objects;
      if (last == "selvan~") selvan = objects;
    }
    ++objects;
  }
  ASSERT_GE(korvid, 0) << "no korvid~ in the example";
  ASSERT_GE(selvan, 0) << "no selvan~ in the example";
  constexpr int kFrames = 2 * 44100;
  const int n = objects;
  std::ostringstream add;
  add << "#X obj 900 20 r pdtest;\n"
      << "#X obj 900 50 t b b a;\n"
      << "#X msg 900 80 \\; pd dsp 1;\n"
      << "#X obj 900 110 tabwrite~ example_korvid;\n"
      << "#X obj 900 140 tabwrite~ example_selvan;\n"
      << "#X obj 900 170 array define example_korvid " << kFrames << ";\n"
      << "#X obj 900 200 array define example_selvan " << kFrames << ";\n"
      << "#X obj 900 230 delay " << kFrames << " 1 samp;\n"
      << "#X obj 900 260 symbol;\n"
      << "#X obj 900 290 t b a;\n"
      << "#X msg 900 320 write -bytes 4 \\$1/korvid.wav example_korvid \\, write -bytes 4 "
         "\\$1/selvan.wav example_selvan;\n"
      << "#X obj 900 350 soundfiler;\n"
      << "#X msg 900 380 \\; pd quit;\n";
  runExtendedCopy(patch, add.str(),
                  {{n, 0, n + 1, 0},
                   {n + 1, 1, n + 2, 0},
                   {n + 1, 1, n + 3, 0},
                   {n + 1, 1, n + 4, 0},
                   {korvid, 0, n + 3, 0},
                   {selvan, 0, n + 4, 0},
                   {n + 1, 0, n + 7, 0},
                   {n + 1, 2, n + 8, 1},
                   {n + 7, 0, n + 8, 0},
                   {n + 8, 0, n + 9, 0},
                   {n + 9, 1, n + 10, 0},
                   {n + 10, 0, n + 11, 0},
                   {n + 9, 0, n + 12, 0}},
                  dir);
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
