// "dsp" and the perform routine: the argument entries, what the host keeps
// from dsp_addv, the pointers compute gets, the return value and the
// floating-point mode left behind.
#include <string>
#include <vector>

#include "hostglue/fp_mode.h"
#include "tests/host/host_test_support.h"
#include "tests/host/test_processor/control_processor.h"
#include "tests/host/test_processor/silent_processor.h"

namespace {

std::vector<BundleUnderTest> elevenInputBundles() {
  std::vector<BundleUnderTest> bundles = realBundles();
  bundles.push_back({"controltest~", CONTROL_BUNDLE});
  return bundles;
}

class ElevenInputChain : public testing::TestWithParam<BundleUnderTest> {};

// Entry 0 the record, entry 1 the length, then inputs and output in order;
// the host's copy sits one place further on, after its own entry 0.
TEST_P(ElevenInputChain, EntriesFollowEachDspMessage) {
  auto bundle = loadBundle(GetParam().path);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  const GlueRecord* x = recordOf(*instance);
  void** const args = x->pArgs;

  TestSignals first(64, std::vector<float>(11, 0.0f), std::vector<float>(11, 0.0f));
  TestSignals second(32, std::vector<float>(11, 0.0f), std::vector<float>(11, 0.0f));
  struct Step {
    int length;
    TestSignals* signals;
  };
  for (Step step : {Step{64, &first}, Step{32, &second}}) {
    SCOPED_TRACE(step.length);
    std::string error;
    ASSERT_TRUE(
        instance->compile(step.length, step.signals->inputs(), step.signals->outputs(), &error))
        << error;
    EXPECT_EQ(x->pArgs, args);  // filled anew, never reallocated
    EXPECT_EQ(args[0], instance->record());
    EXPECT_EQ(reinterpret_cast<t_int>(args[1]), step.length);
    for (int k = 0; k < 11; ++k) EXPECT_EQ(args[2 + k], step.signals->in[k].data()) << k;
    EXPECT_EQ(args[13], step.signals->out.data());

    ASSERT_EQ(instance->chain().size(), 1u);
    const movra::host::PerformEntry& entry = instance->chain()[0];
    EXPECT_EQ(entry.count, 14);
    EXPECT_EQ(entry.vector, args);
    ASSERT_EQ(entry.w.size(), 15u);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(entry.w[1 + i], reinterpret_cast<t_int>(args[i])) << i;
  }
}

TEST_P(ElevenInputChain, PerformReturnsThePointerPastItsEntries) {
  const fpmode::Scoped fp;
  auto bundle = loadBundle(GetParam().path);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  TestSignals signals(64, std::vector<float>(11, 0.0f), std::vector<float>(11, 0.0f));
  ASSERT_TRUE(instance->compile(64, signals.inputs(), signals.outputs()));
  t_int* w = const_cast<t_int*>(instance->chain()[0].w.data());
  EXPECT_EQ(instance->performEntry(0), w + 15);
  std::string error;
  EXPECT_TRUE(instance->perform(&error)) << error;
}

INSTANTIATE_TEST_SUITE_P(Bundles, ElevenInputChain, testing::ValuesIn(elevenInputBundles()),
                         bundleName);

TEST(ControlChain, ComputeGetsTheLengthAndTheVectorsOfTheHostsEntries) {
  const fpmode::Scoped fp;
  auto bundle = loadBundle(CONTROL_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  auto* processor = static_cast<controltest::mydsp*>(recordOf(*instance)->pProcessor);

  TestSignals signals(64, std::vector<float>(11, 0.0f), std::vector<float>(11, 0.0f));
  ASSERT_TRUE(instance->compile(64, signals.inputs(), signals.outputs()));
  EXPECT_EQ(processor->iComputeCalls, 0);  // "dsp" computes nothing
  ASSERT_TRUE(instance->perform());

  t_int* w = const_cast<t_int*>(instance->chain()[0].w.data());
  EXPECT_EQ(processor->iComputeCalls, 1);
  EXPECT_EQ(processor->iLastCount, 64);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(processor->pLastInputs[i], reinterpret_cast<float*>(w[3 + i])) << "input " << i;
  }
  EXPECT_EQ(processor->pLastOutputs[0], reinterpret_cast<float*>(w[14]));
  for (float s : signals.out) EXPECT_BITS_EQ(0.5f, s);
}

TEST(SilentChain, NoSignalsGiveLengthZeroAndTwoEntries) {
  const fpmode::Scoped fp;
  auto bundle = loadBundle(SILENT_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  std::string error;
  ASSERT_TRUE(instance->compile(64, {}, {}, &error)) << error;
  ASSERT_EQ(instance->chain().size(), 1u);
  const movra::host::PerformEntry& entry = instance->chain()[0];
  EXPECT_EQ(entry.count, 2);
  EXPECT_EQ(entry.w[1], reinterpret_cast<t_int>(instance->record()));
  EXPECT_EQ(entry.w[2], 0);
  t_int* w = const_cast<t_int*>(entry.w.data());
  EXPECT_EQ(instance->performEntry(0), w + 3);
  auto* processor = static_cast<silenttest::mydsp*>(recordOf(*instance)->pProcessor);
  EXPECT_EQ(processor->iLastCount, 0);
}

// The control test processor only moves floats, which raises no status
// flag, so the whole word can be compared.
TEST(PerformFloatingPointMode, SetsTheFlushBitsAndLeavesEveryOtherBit) {
  const fpmode::Scoped fp;
  auto bundle = loadBundle(CONTROL_BUNDLE);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  TestSignals signals(64, std::vector<float>(11, 0.0f), std::vector<float>(11, 0.0f));
  ASSERT_TRUE(instance->compile(64, signals.inputs(), signals.outputs()));

#if defined(__SSE__)
  // Default; round toward zero with an invalid-operation flag up; flush-to-
  // zero alone already set; masks partly cleared.
  const uint64_t before[] = {0x1F80, 0x7F81, 0x9F80, 0x1D80};
#else
  // Default; round toward zero; default-NaN mode.
  const uint64_t before[] = {0x0, 0x00C00000, 0x02000000};
#endif
  const uint64_t saved = fpmode::read();
  for (uint64_t word : before) {
    fpmode::write(word);
    const bool performed = instance->perform();
    const uint64_t after = fpmode::read();
    fpmode::write(saved);
    ASSERT_TRUE(performed);
    EXPECT_EQ(after, word | fpmode::kFlushBits) << std::hex << "before 0x" << word;
  }
}

}  // namespace

namespace {

// Real voices do arithmetic, which may raise status flags (the low six bits
// of MXCSR); every control bit must stay as it was, plus the flush bits.
class RealVoiceFloatingPointMode : public testing::TestWithParam<BundleUnderTest> {};

TEST_P(RealVoiceFloatingPointMode, LeavesTheFlushBitsSet) {
  const fpmode::Scoped fp;
  auto bundle = loadBundle(GetParam().path);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  TestSignals signals(64, std::vector<float>(11, 1.0f), std::vector<float>(11, 0.5f));
  ASSERT_TRUE(instance->compile(64, signals.inputs(), signals.outputs()));
#if defined(__SSE__)
  const uint64_t controlBits = ~uint64_t(0x3F);
#else
  const uint64_t controlBits = ~uint64_t(0);  // FPCR holds no status flag
#endif
  const uint64_t before = fpmode::read() & ~fpmode::kFlushBits;
  fpmode::write(before);
  const bool performed = instance->perform();
  const uint64_t after = fpmode::read();
  fpmode::write(before);
  ASSERT_TRUE(performed);
  EXPECT_EQ(after & controlBits, (before | fpmode::kFlushBits) & controlBits) << std::hex << after;
}

INSTANTIATE_TEST_SUITE_P(Externals, RealVoiceFloatingPointMode, testing::ValuesIn(realBundles()),
                         bundleName);

}  // namespace
