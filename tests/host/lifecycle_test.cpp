// Creating and freeing instances: inlets, outlets, the argument vector, the
// header flags, the sampling rate given to init, and the release order.
#include <string>
#include <vector>

#include "tests/host/host_test_support.h"
#include "tests/host/test_processor/control_processor.h"
#include "tests/host/test_processor/silent_processor.h"
#include "voices/selvan/selvan.h"
#ifdef KORVID_BUNDLE
#include "voices/korvid/korvid.h"
#endif

using movra::host::floatAtom;
using movra::host::longAtom;
using movra::host::symbolAtom;

namespace {

class RealInstance : public testing::TestWithParam<BundleUnderTest> {};

TEST_P(RealInstance, CreationArgumentsOfAnyKindGiveTheSameInstance) {
  auto bundle = loadBundle(GetParam().path);
  ASSERT_TRUE(bundle);
  // No arguments, one float, and a mix of long, symbol and float: creation must neither fail on
  // them nor let them change the inlets or the outlet.
  const std::vector<std::vector<atom>> argumentLists{
      {}, {floatAtom(3.5f)}, {longAtom(2), symbolAtom("x"), floatAtom(1.0f)}};
  for (const auto& args : argumentLists) {
    SCOPED_TRACE(args.size());
    std::string error;
    auto instance = bundle->create(args, &error);
    ASSERT_TRUE(instance) << error;
    EXPECT_EQ(instance->signalInlets(), 11);
    EXPECT_EQ(instance->inlets(), 11);
    EXPECT_EQ(instance->outletTypes(), std::vector<std::string>{"signal"});

    const GlueRecord* x = recordOf(*instance);
    EXPECT_EQ(x->x_obj.z_misc, Z_NO_INPLACE);
    EXPECT_NE(x->pProcessor, nullptr);
    EXPECT_NE(x->pRegistry, nullptr);
    ASSERT_NE(x->pArgs, nullptr);
    // Fourteen entries are the record, the length, eleven inputs and one output. They must be null
    // after creation, since only a "dsp" message fills them.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(x->pArgs[i], nullptr) << "entry " << i;
    EXPECT_EQ(instance->dspFreeCount(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Externals, RealInstance, testing::ValuesIn(realBundles()), bundleName);

// The rate each processor keeps, read from the processor of the record.
struct RateReader {
  const char* path;
  // Each processor declares iSampleRate in its own class, so the dsp pointer must be cast to the
  // concrete type of that bundle. A lambda without captures converts to this plain function
  // pointer.
  int (*rate)(dsp*);
};

TEST(InstanceSamplingRate, HostRateReachesInitTruncatedTowardZero) {
  std::vector<RateReader> readers{
      {SELVAN_BUNDLE, [](dsp* p) { return static_cast<selvan::mydsp*>(p)->iSampleRate; }},
      {CONTROL_BUNDLE, [](dsp* p) { return static_cast<controltest::mydsp*>(p)->iSampleRate; }},
  };
#ifdef KORVID_BUNDLE
  readers.push_back(
      {KORVID_BUNDLE, [](dsp* p) { return static_cast<korvid::mydsp*>(p)->iSampleRate; }});
#endif
  // Fractions close to the next integer tell truncation from rounding: 47999.996 must give 47999
  // where rounding would give 48000, and -0.75 must give 0 where rounding down would give -1.
  const struct {
    float host;
    int expected;
  } rates[] = {{44100.0f, 44100},
               {22050.75f, 22050},
               {47999.996f, 47999},
               // Toward zero, not down: negative rates keep their whole part.
               {0.75f, 0},
               {-0.75f, 0},
               {-22050.75f, -22050},
               // The largest float below 2^31 still fits an int.
               {2147483520.0f, 2147483520}};

  for (const RateReader& reader : readers) {
    auto bundle = loadBundle(reader.path);
    ASSERT_TRUE(bundle);
    for (const auto& rate : rates) {
      // The rate has to be set before create, because the processor takes it during creation. That
      // is why every rate gets a new instance instead of reusing one.
      movra::host::setSamplingRate(rate.host);
      auto instance = bundle->create();
      ASSERT_TRUE(instance);
      EXPECT_EQ(reader.rate(recordOf(*instance)->pProcessor), rate.expected)
          << reader.path << " at " << rate.host;
    }
  }
  // The host's rate outlives this test, so it is put back to 44100 for whatever runs next in the
  // process.
  movra::host::setSamplingRate(44100.0f);
}

TEST(SilentInstance, NoSignalsGiveNoSignalInletsNoOutletAndTwoEntries) {
  auto bundle = loadBundle(SILENT_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->signalInlets(), 0);
  EXPECT_EQ(instance->inlets(), 1);  // the object keeps its first inlet
  EXPECT_EQ(instance->outlets(), 0);
  const GlueRecord* x = recordOf(*instance);
  EXPECT_EQ(x->x_obj.z_misc, Z_NO_INPLACE);
  // With no signals the argument vector shrinks to the record and the length, so only entries 0
  // and 1 may be read here.
  EXPECT_EQ(x->pArgs[0], nullptr);
  EXPECT_EQ(x->pArgs[1], nullptr);
}

// movra_free leaves the chain before it releases the processor; the test
// processor posts a line when it is released.
TEST(InstanceFree, NeverCompiledInstanceLeavesTheChainThenReleasesItsProcessor) {
  auto bundle = loadBundle(CONTROL_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  EXPECT_FALSE(instance->inChain());

  // Cleared after creation, so the lines compared below are only those posted while the instance
  // is freed.
  movra::host::clearConsole();
  // Stays -1 if the release line never comes. A release before leaving the chain would store 0,
  // and the right order stores 1.
  int dspFreesWhenReleased = -1;
  movra::host::Instance* observed = instance.get();
  movra::host::setConsoleSink([&](const std::string& line) {
    // The sink runs in the middle of free(), at the moment the processor posts its line, so it
    // sees the count as it stood then. Reading it after free() could not show the order.
    if (line == "controltest processor released") dspFreesWhenReleased = observed->dspFreeCount();
  });
  instance->free();
  // Removed before the locals it refers to go out of scope; no assertion that could return early
  // stands between setting and removing it.
  movra::host::setConsoleSink(nullptr);

  EXPECT_EQ(movra::host::consoleLines(),
            std::vector<std::string>{"controltest processor released"});
  EXPECT_EQ(dspFreesWhenReleased, 1);
  EXPECT_EQ(instance->dspFreeCount(), 1);
  EXPECT_TRUE(instance->freed());
  EXPECT_EQ(instance->record(), nullptr);

  // A second free does nothing.
  instance->free();
  // Still one line: the second call must not release the processor again.
  EXPECT_EQ(movra::host::consoleLines().size(), 1u);
}

TEST(InstanceFree, CompiledInstanceLeavesTheChain) {
  auto bundle = loadBundle(CONTROL_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  TestSignals signals(64, std::vector<float>(11, 0.0f), std::vector<float>(11, 0.0f));
  ASSERT_TRUE(instance->compile(64, signals.inputs(), signals.outputs()));
  ASSERT_TRUE(instance->inChain());
  instance->free();
  // The instance object survives free(), which gives up only the record, so its chain state and
  // count can still be asked for.
  EXPECT_FALSE(instance->inChain());
  EXPECT_EQ(instance->dspFreeCount(), 1);
}

}  // namespace
