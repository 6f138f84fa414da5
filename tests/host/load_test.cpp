// Loading bundles: the load line, the class a bundle registers, what it
// exports, and clear errors for what cannot be loaded.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/embedded/shared_object.h"
#include "tests/host/host_test_support.h"

using movra::host::Bundle;
using movra::host::LoadStatus;

namespace {

// Keeps the order in which the class bound its selectors, so the comparisons below check order as
// well as names.
std::vector<std::string> selectorNames(const movra::host::ClassRecord& cls) {
  std::vector<std::string> names;
  for (const auto& bound : cls.selectors) names.push_back(bound.selector);
  return names;
}

// Each TEST_P of this fixture runs once per bundle that realBundles() lists, with the bundle's
// path and expected class name as the parameter.
class RealBundleLoad : public testing::TestWithParam<BundleUnderTest> {};

TEST_P(RealBundleLoad, PostsTheLoadLineAndRegistersOneSignalClass) {
  // Emptied first, because the console is shared and the exact comparison below would also see
  // lines left by an earlier test.
  movra::host::clearConsole();
  auto bundle = loadBundle(GetParam().path);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->mainResult(), 0);
  const std::vector<std::string> loadLine{"Movra DSP object"};
  EXPECT_EQ(bundle->loadLines(), loadLine);
  EXPECT_EQ(movra::host::consoleLines(), loadLine);

  ASSERT_TRUE(bundle->hasClass());
  const auto& cls = bundle->classRecord();
  EXPECT_EQ(cls.name, GetParam().name);
  EXPECT_EQ(cls.size, short(sizeof(GlueRecord)));
  EXPECT_NE(cls.newRoutine, nullptr);
  EXPECT_NE(cls.freeRoutine, nullptr);
  EXPECT_EQ(cls.menuRoutine, nullptr);
  EXPECT_EQ(cls.creationTypes, std::vector<short>{A_DEFFLOAT});
  EXPECT_TRUE(cls.signalClass);

  // Neither processor declares a control: "dsp" and "assist" only, host-only.
  EXPECT_EQ(selectorNames(cls), (std::vector<std::string>{"dsp", "assist"}));
  for (const auto& bound : cls.selectors) {
    // A_CANT marks a message that only the host itself may send, so a user's send of "dsp" is
    // refused.
    EXPECT_EQ(bound.types, std::vector<short>{A_CANT}) << bound.selector;
    EXPECT_NE(bound.routine, nullptr) << bound.selector;
  }
}

// Everything but main is local, so bundles cannot clash in one process.
TEST_P(RealBundleLoad, ExportsOnlyMain) {
  namespace os = movra::host::detail;
  std::string why;
  void* handle = os::openSharedObject(GetParam().path, &why);
  ASSERT_NE(handle, nullptr) << why;
  // Finding main proves that lookups work on this handle; without it the null results below could
  // just mean a failed lookup.
  EXPECT_NE(os::ownSymbol(handle, "main"), nullptr);
  // The names starting with _Z are mangled C++ symbols, for example createProcessor() and
  // selvan::mydsp::ftbl0. Each bundle is checked against the whole list, including names that
  // belong to the other external.
  for (const char* hidden :
       {"movra_new", "movra_free", "movra_dsp", "movra_perform", "movra_assist", "movra_method",
        "movra_class", "_Z15createProcessorv", "_ZN6selvan5mydsp5ftbl0E", "_ZN6korvid5mydsp5ftbl9E",
        "_ZN5mspUID2Ev"}) {
    EXPECT_EQ(os::ownSymbol(handle, hidden), nullptr) << hidden;
  }
  os::closeSharedObject(handle);
}

INSTANTIATE_TEST_SUITE_P(Externals, RealBundleLoad, testing::ValuesIn(realBundles()), bundleName);

TEST(ControlBundleLoad, BindsOneMessagePerLabelInLabelOrderBeforeDspAndAssist) {
  auto bundle = loadBundle(CONTROL_BUNDLE);
  ASSERT_TRUE(bundle);
  const auto& cls = bundle->classRecord();
  // Declared gain, mute, freq, wet%s; bound in label order, each once.
  EXPECT_EQ(selectorNames(cls),
            (std::vector<std::string>{"freq", "gain", "mute", "wet%s", "dsp", "assist"}));
  // The four controls share one routine, so that routine has to tell them apart by the selector of
  // the message. The loop covers indexes 0 to 3; "dsp" and "assist" follow and must have routines
  // of their own.
  const method control = cls.selectors[0].routine;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cls.selectors[i].types, std::vector<short>{A_GIMME}) << cls.selectors[i].selector;
    EXPECT_EQ(cls.selectors[i].routine, control) << cls.selectors[i].selector;
  }
  EXPECT_NE(cls.find("dsp")->routine, control);
  EXPECT_NE(cls.find("assist")->routine, control);
  // The throw-away processor is released (the test processor says so)
  // before the load line.
  EXPECT_EQ(bundle->loadLines(),
            (std::vector<std::string>{"controltest processor released", "Movra DSP object"}));
}

// A temporary file removed at the end of the test.
struct TempFile {
  std::string path;
  explicit TempFile(const std::string& text) {
    // A writable array, because mkstemp replaces the six X characters in place; path is copied
    // only after that.
    char name[] = "/tmp/movra-host-test-XXXXXX";
    const int fd = mkstemp(name);
    path = name;
    // Only the unique name is needed: the descriptor is closed here and the text is written
    // through a stream opened by path.
    if (fd >= 0) close(fd);
    std::ofstream(path) << text;
  }
  ~TempFile() { std::remove(path.c_str()); }
};

TEST(BundleLoadErrors, EachReasonIsReportedWithThePathAndNothingLoads) {
  TempFile text("this is a text file, not a bundle\n");
  struct Case {
    std::string path;
    LoadStatus status;
    std::string reason;
  };
  // A folder exists but is still NotABundle, with its own reason, while NO_MAIN_LIBRARY gets as
  // far as the search for main and fails there.
  const std::vector<Case> cases{
      {"/nonexistent/dir/absent~.mxo", LoadStatus::NoFile, "no such file"},
      {"", LoadStatus::NoFile, "no such file"},
      {text.path, LoadStatus::NotABundle, "not a loadable bundle"},
      {"/tmp", LoadStatus::NotABundle, "directory"},
      {NO_MAIN_LIBRARY, LoadStatus::NoMain, "no entry point main"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so a line posted by one failing load is not blamed on the next.
    movra::host::clearConsole();
    Bundle::LoadResult result = Bundle::load(c.path);
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_FALSE(result.bundle) << c.path;
    EXPECT_NE(result.error.find(c.path), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    EXPECT_TRUE(movra::host::consoleLines().empty()) << c.path;
  }
}

}  // namespace
