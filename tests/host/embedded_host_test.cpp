// The embedded host's own behaviour: the console, post formatting, symbols,
// several loads of one bundle, and instances that outlive their Bundle.
#include <string>
#include <vector>

#include "tests/host/host_test_support.h"

namespace {

TEST(EmbeddedConsole, KeepsAndForwardsEachPostedLineFormatted) {
  movra::host::clearConsole();
  std::vector<std::string> forwarded;
  movra::host::setConsoleSink([&](const std::string& line) { forwarded.push_back(line); });
  post("%s", "plain");
  // 0.25 is exact in binary and lies halfway between 0.2 and 0.3, so one decimal under
  // round-to-even gives "0.2", not "0.3".
  post("%d-%s %.1f", 3, "x", 0.25);
  // The percent sign arrives as an argument, not in the format. The line must come out as "100%",
  // which would break if the finished text were used as a format again.
  post("%s", "100%");
  // The sink holds a reference to the local vector, so it has to go before the test ends. With no
  // sink, "after" reaches only the kept lines.
  movra::host::setConsoleSink(nullptr);
  post("after");
  const std::vector<std::string> expected{"plain", "3-x 0.2", "100%"};
  EXPECT_EQ(forwarded, expected);
  EXPECT_EQ(movra::host::consoleLines(),
            (std::vector<std::string>{"plain", "3-x 0.2", "100%", "after"}));
  movra::host::clearConsole();
  EXPECT_TRUE(movra::host::consoleLines().empty());
}

TEST(EmbeddedSymbols, EqualNamesShareOneSymbol) {
  symbol* a = movra::host::intern("gain");
  // The std::string has storage of its own, so equal pointers show that the lookup goes by content
  // and not by the address of the text.
  EXPECT_EQ(a, movra::host::intern(std::string("gain")));
  EXPECT_NE(a, movra::host::intern("Gain"));
  EXPECT_STREQ(a->s_name, "gain");
  const atom s = movra::host::symbolAtom("gain");
  EXPECT_EQ(s.a_type, A_SYM);
  EXPECT_EQ(s.a_w.w_sym, a);
}

TEST(EmbeddedSamplingRate, IsWhatSysGetsrReturns) {
  // 22050.75 is exact as a float, so the comparison can demand equal bits. The rate is shared by
  // the whole process, hence the return to 44100 below.
  movra::host::setSamplingRate(22050.75f);
  EXPECT_BITS_EQ(22050.75f, sys_getsr());
  movra::host::setSamplingRate(44100.0f);
  EXPECT_BITS_EQ(44100.0f, movra::host::samplingRate());
}

TEST(EmbeddedBundles, LoadingTheSameBundleTwiceRunsMainAgainWithItsOwnClass) {
  movra::host::clearConsole();
  auto first = loadBundle(SELVAN_BUNDLE);
  auto second = loadBundle(SELVAN_BUNDLE);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(movra::host::consoleLines(),
            (std::vector<std::string>{"Movra DSP object", "Movra DSP object"}));
  // Each load has to yield a class record of its own; the two console lines above show that main
  // ran once per load.
  EXPECT_NE(&first->classRecord(), &second->classRecord());
  auto instance = first->create();
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->signalInlets(), 11);
}

TEST(EmbeddedInstances, OutliveTheirBundleObject) {
  // Performing leaves the flush bits set in this thread's control register; the guard puts the old
  // mode back for the tests that follow.
  const fpmode::Scoped fp;
  auto bundle = loadBundle(SELVAN_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  // Dropped before the first compile, so compiling, performing, assist and free all have to work
  // from what the instance itself keeps alive.
  bundle.reset();
  TestSignals signals(32, std::vector<float>(11, 1.0f), std::vector<float>(11, 0.0f));
  ASSERT_TRUE(instance->compile(32, signals.inputs(), signals.outputs()));
  EXPECT_TRUE(instance->perform());
  EXPECT_EQ(instance->assist(2, 0).text, "(signal) : Audio Output 1");
  instance->free();
  EXPECT_TRUE(instance->freed());
}

TEST(EmbeddedInstances, CompileRefusesVectorsThatDoNotMatchTheSignals) {
  auto bundle = loadBundle(SELVAN_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  // Ten inputs against eleven signal inlets, with the one output still right, so the refusal can
  // only come from the input count.
  TestSignals signals(32, std::vector<float>(10, 0.0f), std::vector<float>(10, 0.0f));
  std::string error;
  EXPECT_FALSE(instance->compile(32, signals.inputs(), signals.outputs(), &error));
  EXPECT_NE(error.find("11 signal inlets"), std::string::npos) << error;
  EXPECT_FALSE(instance->inChain());
  EXPECT_FALSE(instance->perform(&error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
