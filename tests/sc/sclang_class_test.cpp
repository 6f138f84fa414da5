// The class files in sclang: both unit generators compile, take 11 inputs,
// run at audio rate only and refuse demand-rate inputs, and the examples of
// their help files build; synth definitions
// that sclang makes with their default and named arguments render, in
// scsynth, what the processors give for those input values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/sc/processor_run.h"
#include "tests/sc/same_bits.h"
#include "tests/sc/score_file.h"
#include "tests/sc/scsynth_run.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace sctest {
namespace {

constexpr int kRate = 44100;
constexpr int kNode = 1000;

// Runs the sclang script once for all the cases; its output and folder.
struct SclangRun {
  std::string dir;
  CommandResult run;
};

const SclangRun& sclangRun() {
  static const SclangRun result = [] {
    SclangRun r;
    // A folder per test program run: ctest runs the cases in parallel.
    r.dir = freshDir(std::string("sclang_") +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
    if (std::string(SCLANG_EXECUTABLE).empty()) {
      r.run.output = "sclang was not found when configuring";
      return r;
    }
    std::ofstream(r.dir + "/sclang.yaml")
        << "includePaths:\n  - " << projectPluginDir() << "\nexcludeDefaultPaths: false\n";
    // sclang reads and rewrites an archive file in the user's data folder
    // and runs the user's startup file, and its Qt parts make a runtime
    // folder: each run gets folders of its own, so that runs in parallel
    // share no file and nothing of the user's joins in.
    for (const char* folder : {"data", "config", "runtime"}) {
      std::filesystem::create_directories(r.dir + "/" + folder);
      std::filesystem::permissions(r.dir + "/" + folder, std::filesystem::perms::owner_all);
    }
    // sclang needs no display, but its Qt parts want to be told so.
    const std::string cmd = "cd " + shellQuoted(r.dir) +
                            " && XDG_DATA_HOME=\"$PWD/data\" XDG_CONFIG_HOME=\"$PWD/config\""
                            " XDG_RUNTIME_DIR=\"$PWD/runtime\""
                            " QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox"
                            " timeout 120 " +
                            shellQuoted(SCLANG_EXECUTABLE) + " -l sclang.yaml " +
                            shellQuoted(SCLANG_SCRIPT) + " " + shellQuoted(r.dir) + " " +
                            shellQuoted(projectPluginDir() + "/HelpSource/Classes") + " </dev/null";
    r.run = runCommand(cmd, r.dir);
    return r;
  }();
  return result;
}

TEST(SCClassFiles, CompileAndCheckRates) {
  const SclangRun& r = sclangRun();
  ASSERT_NE(r.run.output.find("\ndone"), std::string::npos) << r.run.output;
  for (const char* name : {"Korvid", "Selvan"}) {
    for (const char* what : {" is a UGen", " has 11 inputs", " runs at audio rate", " has no kr",
                             " rejects a demand-rate input", " help examples build"}) {
      const std::string line = std::string("check: ") + name + what + " yes";
      EXPECT_NE(r.run.output.find(line), std::string::npos) << line << "\n" << r.run.output;
    }
  }
  EXPECT_EQ(r.run.output.find("ERROR"), std::string::npos) << r.run.output;
}

struct DefCase {
  const char* def;
  std::vector<float> (*run)(int, const Inputs&, int);
  std::array<float, 11> inputs;  // what the arguments must give, in inlet order
};

class SCSynthDefsFromSclang : public ::testing::TestWithParam<DefCase> {};

TEST_P(SCSynthDefsFromSclang, RenderTheProcessorsOutputForTheirArguments) {
  const DefCase& c = GetParam();
  const SclangRun& r = sclangRun();
  std::ifstream file(r.dir + "/" + c.def + ".scsyndef", std::ios::binary);
  ASSERT_TRUE(file) << "sclang wrote no " << c.def << ".scsyndef:\n" << r.run.output;
  const std::vector<uint8_t> def{std::istreambuf_iterator<char>(file), {}};

  const Render render{kRate, 64, 1};
  const long frames = kRate / 2;
  const std::string dir = freshDir(std::string("sclang_") + c.def);
  Score score;
  score.at(0.0, {defRecv(def), synthNew(c.def, kNode)});
  score.at(double(frames + 128) / kRate, {Message("/n_free").i(kNode)});
  ASSERT_TRUE(score.write(dir + "/score.osc"));
  const RenderResult result = renderScore(dir + "/score.osc", dir, render);
  ASSERT_EQ(result.run.status, 0) << result.run.output;
  ASSERT_GE(result.audio.frames(), frames) << result.run.output;

  const std::vector<float> expected = c.run(kRate, heldInputs(c.inputs, frames), 64);
  std::vector<float> actual = result.audio.channel(0);
  actual.resize(size_t(frames));
  expectSameBits(expected, actual);
}

INSTANTIATE_TEST_SUITE_P(
    DefaultAndNamedArguments, SCSynthDefsFromSclang,
    ::testing::Values(
        DefCase{"selvan_defaults",
                processorOutput<selvan::mydsp>,
                {440.0f, 1.0f, 0.0f, 0.1f, 1.0f, 220.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
        DefCase{"selvan_named",
                processorOutput<selvan::mydsp>,
                {300.0f, 1.5f, 3.0f, 0.25f, 2.0f, 150.0f, 0.5f, 7.0f, 11.0f, 120.0f, 1.25f}},
        // The default duration is one second at the server's rate.
        DefCase{"korvid_defaults",
                processorOutput<korvid::mydsp>,
                {0.0f, float(kRate), 0.1f, 440.0f, 1.0f, 4.0f, 0.5f, 2.0f, 4.0f, 4.0f, 0.0f}},
        DefCase{"korvid_named",
                processorOutput<korvid::mydsp>,
                {0.0f, 5000.0f, 0.4f, 330.0f, 1.5f, 6.0f, 1.0f, 1.5f, 2.0f, 6.0f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.def); });

}  // namespace
}  // namespace sctest
