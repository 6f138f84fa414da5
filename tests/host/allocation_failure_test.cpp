// Allocation failures, made on purpose through the embedded host: a null
// record from newobject, and each operator new and calloc that loading or
// creating an instance makes in turn. Each is a clean refusal: no exception
// reaches the host, nothing is left allocated, one console line says what
// failed, and the host gets its failure value (no class, a null instance,
// no perform routine).
#include <string>
#include <vector>

#include "host/embedded/allocation_faults.h"
#include "tests/host/host_test_support.h"

using movra::host::Allocation;
using movra::host::allocationCount;
using movra::host::allocationFailed;
using movra::host::Bundle;
using movra::host::failAllocation;
using movra::host::hookedBlocksLive;
using movra::host::Instance;
using movra::host::recordsLive;

namespace {

std::vector<BundleUnderTest> hookedBundles() {
  return {{"selvan~", HOOKED_SELVAN_BUNDLE},
          {"korvid~", HOOKED_KORVID_BUNDLE},
          {"controltest~", HOOKED_CONTROL_BUNDLE}};
}

// The test processor reports its own release; that line is not the glue's.
constexpr const char* kReleaseLine = "controltest processor released";

std::vector<std::string> glueLines(std::vector<std::string>::const_iterator first,
                                   std::vector<std::string>::const_iterator last) {
  std::vector<std::string> lines;
  for (; first != last; ++first) {
    if (*first != kReleaseLine) lines.push_back(*first);
  }
  return lines;
}

// The glue's console lines posted while `action` runs.
template <typename F>
std::vector<std::string> linesDuring(F action) {
  const std::size_t first = movra::host::consoleLines().size();
  action();
  const auto& console = movra::host::consoleLines();
  return glueLines(console.begin() + long(first), console.end());
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

class AllocationFailure : public testing::TestWithParam<BundleUnderTest> {
 protected:
  void TearDown() override { movra::host::clearAllocationFailures(); }

  // How many allocations of `kind` one successful creation makes.
  long allocationsPerCreation(Bundle& bundle, Allocation kind) {
    const long before = allocationCount(kind);
    auto instance = bundle.create();
    EXPECT_TRUE(instance);
    return allocationCount(kind) - before;
  }

  // Makes the allocations of `kind` during creation fail one at a time and
  // checks each refusal; then a creation without a failure still works.
  void expectEveryFailureRefused(Allocation kind, const std::string& linePrefix) {
    auto bundle = loadBundle(GetParam().path);
    ASSERT_TRUE(bundle);
    const long allocations = allocationsPerCreation(*bundle, kind);
    ASSERT_GE(allocations, 1);
    for (long k = 0; k < allocations; ++k) {
      SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(allocations));
      const std::size_t blocks = hookedBlocksLive();
      const std::size_t records = recordsLive();
      failAllocation(kind, int(k));
      std::unique_ptr<Instance> instance;
      std::string error;
      const auto lines = linesDuring([&] { EXPECT_NO_THROW(instance = bundle->create(&error)); });
      EXPECT_TRUE(allocationFailed(kind));
      EXPECT_FALSE(instance);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_TRUE(startsWith(lines[0], linePrefix)) << lines[0];
      EXPECT_EQ(hookedBlocksLive(), blocks);
      EXPECT_EQ(recordsLive(), records);
    }
    auto instance = bundle->create();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->signalOutlets(), 1);
  }
};

TEST_P(AllocationFailure, NullRecordFromTheHostGivesNoInstance) {
  auto bundle = loadBundle(GetParam().path);
  ASSERT_TRUE(bundle);
  const std::size_t blocks = hookedBlocksLive();
  const std::size_t records = recordsLive();
  failAllocation(Allocation::Record);
  std::unique_ptr<Instance> instance;
  const auto lines = linesDuring([&] { EXPECT_NO_THROW(instance = bundle->create()); });
  EXPECT_TRUE(allocationFailed(Allocation::Record));
  EXPECT_FALSE(instance);
  EXPECT_EQ(lines, std::vector<std::string>{std::string(GetParam().name) +
                                            ": cannot create an instance: the host has no record "
                                            "for it"});
  // The processor, the controls and the vectors made before are released.
  EXPECT_EQ(hookedBlocksLive(), blocks);
  EXPECT_EQ(recordsLive(), records);
}

TEST_P(AllocationFailure, EachThrowingOperatorNewDuringCreationGivesNoInstance) {
  expectEveryFailureRefused(Allocation::OperatorNew, std::string(GetParam().name) +
                                                         ": cannot create an instance: out of "
                                                         "memory for its ");
}

TEST_P(AllocationFailure, EachFailingCallocDuringCreationGivesNoInstance) {
  expectEveryFailureRefused(Allocation::Calloc, std::string(GetParam().name) +
                                                    ": cannot create an instance: out of memory "
                                                    "for its signal vectors");
}

TEST_P(AllocationFailure, EachThrowingOperatorNewDuringLoadRegistersNoClass) {
  long allocations = 0;
  {
    const long before = allocationCount(Allocation::OperatorNew);
    auto bundle = loadBundle(GetParam().path);
    ASSERT_TRUE(bundle);
    allocations = allocationCount(Allocation::OperatorNew) - before;
  }
  ASSERT_GE(allocations, 1);
  for (long k = 0; k < allocations; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(allocations));
    const std::size_t blocks = hookedBlocksLive();
    failAllocation(Allocation::OperatorNew, int(k));
    Bundle::LoadResult result;
    EXPECT_NO_THROW(result = Bundle::load(GetParam().path));
    ASSERT_EQ(result.status, movra::host::LoadStatus::Loaded) << result.error;
    EXPECT_TRUE(allocationFailed(Allocation::OperatorNew));
    EXPECT_EQ(result.bundle->mainResult(), 1);
    EXPECT_FALSE(result.bundle->hasClass());
    const auto& loaded = result.bundle->loadLines();
    EXPECT_EQ(glueLines(loaded.begin(), loaded.end()),
              std::vector<std::string>{std::string(GetParam().name) +
                                       ": class not registered: out of memory"});
#ifdef _WIN32
    // A DLL's C runtime allocates its exit table when the DLL is loaded and
    // frees it when it is unloaded: the count is compared once it is.
    result.bundle.reset();
#endif
    EXPECT_EQ(hookedBlocksLive(), blocks);
  }
}

// An instance without its argument vector, as only a refused creation could
// leave one, is not added to the chain: its perform routine would have
// nothing to read.
TEST_P(AllocationFailure, DspWithoutPerformArgumentsAddsNoRoutine) {
  auto bundle = loadBundle(GetParam().path);
  ASSERT_TRUE(bundle);
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  GlueRecord* x = recordOf(*instance);
  void** args = x->pArgs;
  x->pArgs = nullptr;
  TestSignals signals(64, std::vector<float>(11, 0.0f), std::vector<float>(11, 0.0f));
  bool compiled = false;
  const auto lines = linesDuring([&] {
    EXPECT_NO_THROW(compiled = instance->compile(64, signals.inputs(), signals.outputs()));
  });
  x->pArgs = args;
  EXPECT_TRUE(compiled);
  EXPECT_FALSE(instance->inChain());
  EXPECT_EQ(lines, std::vector<std::string>{std::string(GetParam().name) +
                                            ": not added to the signal chain: it has no perform "
                                            "arguments"});
}

// Nothing on the signal path can fail for want of memory, because nothing
// there allocates: once an instance exists, compiling its chain again and
// performing it make no operator new and no calloc; freeing it gives back
// every block it made.
TEST_P(AllocationFailure, TheSignalPathMakesNoAllocationThatCouldFail) {
  const fpmode::Scoped fp;
  auto bundle = loadBundle(GetParam().path);
  ASSERT_TRUE(bundle);
  const std::size_t blocks = hookedBlocksLive();
  auto instance = bundle->create();
  ASSERT_TRUE(instance);
  TestSignals signals(64, std::vector<float>(11, 0.25f), std::vector<float>(11, 0.5f));
  const long news = allocationCount(Allocation::OperatorNew);
  const long callocs = allocationCount(Allocation::Calloc);
  for (int length : {64, 1, 63}) {  // compiled anew, as after each edit of a patch
    ASSERT_TRUE(instance->compile(length, signals.inputs(), signals.outputs()));
    for (int v = 0; v < 20; ++v) {
      std::string error;
      ASSERT_TRUE(instance->perform(&error)) << error;
    }
  }
  EXPECT_EQ(allocationCount(Allocation::OperatorNew), news);
  EXPECT_EQ(allocationCount(Allocation::Calloc), callocs);
  instance->free();
  EXPECT_EQ(hookedBlocksLive(), blocks);
}

INSTANTIATE_TEST_SUITE_P(HookedBundles, AllocationFailure, testing::ValuesIn(hookedBundles()),
                         bundleName);

}  // namespace
