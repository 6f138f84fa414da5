// Each plug-in loaded by this test, which stands in for the server: it
// answers the interface table's calls, counts allocations and console lines,
// and drives the units' constructor, calc and destructor functions on
// buffers it owns. What a render cannot show: the memory the units take and
// give back, that calc allocates and prints nothing, computes with
// flush-to-zero and gives the thread its mode back, keeps its calc function, and an output that is
// one of the inputs.
#include <dlfcn.h>
#include <gtest/gtest.h>

// After GoogleTest: the server's headers define macros (Print, ...) that
// would rename GoogleTest's own functions.
#include <SC_PlugIn.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "hostglue/fp_mode.h"
#include "tests/sc/processor_run.h"
#include "tests/support/bits.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace {

struct Defined {
  size_t size = 0;
  UnitCtorFunc ctor = nullptr;
  UnitDtorFunc dtor = nullptr;
  uint32 flags = 0;
};

// The server's side of the interface table.
struct FakeServer {
  std::map<std::string, Defined> units;
  int allocs = 0, frees = 0, prints = 0;
  bool failAlloc = false;
  std::map<void*, size_t> live;
};
FakeServer server;

bool defineUnit(const char* name, size_t size, UnitCtorFunc ctor, UnitDtorFunc dtor, uint32 flags) {
  server.units[name] = Defined{size, ctor, dtor, flags};
  return true;
}
void* rtAlloc(World*, size_t size) {
  ++server.allocs;
  if (server.failAlloc) return nullptr;
  void* p = std::malloc(size);
  server.live[p] = size;
  return p;
}
void rtFree(World*, void* p) {
  ++server.frees;
  server.live.erase(p);
  std::free(p);
}
int print(const char*, ...) {
  ++server.prints;
  return 0;
}
void clearOutputs(Unit* unit, int count) {
  for (uint32 k = 0; k < unit->mNumOutputs; ++k) {
    for (int i = 0; i < count; ++i) unit->mOutBuf[k][i] = 0.0f;
  }
}

// Loads a plug-in once and keeps it loaded.
void load(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto apiVersion = reinterpret_cast<int (*)()>(dlsym(handle, "api_version"));
  auto serverType = reinterpret_cast<int (*)()>(dlsym(handle, "server_type"));
  auto loadFunction = reinterpret_cast<void (*)(InterfaceTable*)>(dlsym(handle, "load"));
  ASSERT_TRUE(apiVersion && serverType && loadFunction) << path;
  EXPECT_EQ(apiVersion(), sc_api_version);
  EXPECT_EQ(serverType(), sc_server_scsynth);
  static InterfaceTable table{};
  table.fDefineUnit = defineUnit;
  table.fRTAlloc = rtAlloc;
  table.fRTFree = rtFree;
  table.fPrint = print;
  table.fClearUnitOutputs = clearOutputs;
  loadFunction(&table);
}

constexpr int kInputs = 11;

// One unit with its wires and buffers; inputs are audio rate unless set
// otherwise before construct().
struct TestUnit {
  TestUnit(const std::string& name, int blockLength, double sampleRate) : length(blockLength) {
    def = server.units.at(name);
    world.mFullRate.mSampleRate = sampleRate;
    world.mFullRate.mBufLength = blockLength;
    world.mBufLength = blockLength;
    memory.assign(def.size, 0xA5);  // the server gives no cleared memory
    unit = reinterpret_cast<Unit*>(memory.data());
    for (int k = 0; k < kInputs; ++k) {
      buffers[k].assign(size_t(blockLength), 0.0f);
      wires[k] = Wire{nullptr, calc_FullRate, buffers[k].data(), 0.0f};
      wirePtrs[k] = &wires[k];
      inBufs[k] = buffers[k].data();
    }
    out.assign(size_t(blockLength), 0.0f);
    outBufs[0] = out.data();
    unit->mWorld = &world;
    unit->mNumInputs = kInputs;
    unit->mNumOutputs = 1;
    unit->mCalcRate = calc_FullRate;
    unit->mInput = wirePtrs;
    unit->mInBuf = inBufs;
    unit->mOutBuf = outBufs;
    unit->mRate = &world.mFullRate;
    unit->mBufLength = blockLength;
  }

  // A control-rate or constant input: one value, read from the first sample.
  void holdInput(int k, int rate, float value) {
    wires[k].mCalcRate = rate;
    buffers[k].assign(1, value);
    inBufs[k] = buffers[k].data();
  }

  void construct() { def.ctor(unit); }
  void calc() { unit->mCalcFunc(unit, length); }
  void destroy() { def.dtor(unit); }

  int length;
  Defined def;
  World world{};
  std::vector<unsigned char> memory;
  Unit* unit;
  std::vector<float> buffers[kInputs];
  Wire wires[kInputs];
  Wire* wirePtrs[kInputs];
  float* inBufs[kInputs];
  std::vector<float> out;
  float* outBufs[1];
};

class SCPluginUnit : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() {
    load(SELVAN_SC_PLUGIN);
    load(KORVID_SC_PLUGIN);
  }
  void SetUp() override {
    server.allocs = server.frees = server.prints = 0;
    server.failAlloc = false;
  }
  std::string name() const { return GetParam(); }
  // The processor's output for a block of the unit's inputs, as they are now.
  std::vector<float> processorBlocks(TestUnit& u, int blocks, int rate,
                                     const std::function<void(int)>& change) {
    sctest::Inputs in;
    for (int b = 0; b < blocks; ++b) {
      change(b);
      for (int k = 0; k < kInputs; ++k) {
        for (int i = 0; i < u.length; ++i) {
          in[k].push_back(u.buffers[k].size() == 1 ? u.buffers[k][0] : u.buffers[k][size_t(i)]);
        }
      }
    }
    return name() == "Selvan" ? sctest::processorOutput<selvan::mydsp>(rate, in, u.length)
                              : sctest::processorOutput<korvid::mydsp>(rate, in, u.length);
  }
};

// Inputs that make both voices sound: every input 1 but the frequencies.
void playingInputs(TestUnit& u, const std::string& name) {
  for (int k = 0; k < kInputs; ++k) {
    for (int i = 0; i < u.length; ++i) u.buffers[k][size_t(i)] = 1.0f;
  }
  const int freq = name == "Selvan" ? int(selvan::kCarFreq) : int(korvid::kCarrier);
  const int duration = name == "Selvan" ? int(selvan::kModFreq) : int(korvid::kDuration);
  for (int i = 0; i < u.length; ++i) {
    u.buffers[freq][size_t(i)] = 300.0f + float(i);
    u.buffers[duration][size_t(i)] = 2000.0f;
  }
  if (name == "Korvid") {
    for (int i = 0; i < u.length; ++i) u.buffers[korvid::kReset][size_t(i)] = 0.0f;
  }
}

TEST_P(SCPluginUnit, MemoryFromTheServerOnlyInTheConstructorAndAllGivenBack) {
  TestUnit u(name(), 64, 44100.0);
  playingInputs(u, name());
  u.holdInput(2, calc_BufRate, 1.0f);
  u.holdInput(4, calc_ScalarRate, 1.0f);
  u.construct();
  EXPECT_LE(server.allocs, 1);
  EXPECT_EQ(server.prints, 0);
  const UnitCalcFunc chosen = u.unit->mCalcFunc;
  const int allocsAfterConstruction = server.allocs;
  for (int b = 0; b < 50; ++b) {
    u.buffers[2][0] = 1.0f + float(b % 3);  // the control changes now and then
    u.calc();
  }
  EXPECT_EQ(server.allocs, allocsAfterConstruction) << "calc allocated";
  EXPECT_EQ(server.frees, 0) << "calc freed";
  EXPECT_EQ(server.prints, 0) << "calc printed";
  EXPECT_EQ(u.unit->mCalcFunc, chosen) << "calc changed the calc function";
  u.destroy();
  EXPECT_EQ(server.frees, server.allocs);
  EXPECT_TRUE(server.live.empty());
}

// Both calc forms, every input at audio rate and some held: calc and the
// constructor compute with flush-to-zero (a subnormal amplitude reads as
// zero, as in every host) and give the thread its own mode back.
TEST_P(SCPluginUnit, ComputesFlushedAndRestoresTheThreadsMode) {
  const int amp = name() == "Selvan" ? int(selvan::kAmp) : int(korvid::kAmplitude);
  for (bool held : {false, true}) {
    TestUnit u(name(), 64, 48000.0);
    playingInputs(u, name());
    for (float& x : u.buffers[amp]) x = 1e-39f;
    if (held) u.holdInput(4, calc_BufRate, 1.0f);
    const fpmode::Scoped saved;
    const uint64_t threadMode = fpmode::read() & ~fpmode::kFlushBits;
    fpmode::write(threadMode);
    u.construct();
    EXPECT_EQ(fpmode::read(), threadMode) << "after the constructor";
    u.calc();
    EXPECT_EQ(fpmode::read(), threadMode) << (held ? "with a held input" : "all audio rate");
    u.destroy();
    const std::vector<float> expected = processorBlocks(u, 1, 48000, [](int) {});
    for (int i = 0; i < u.length; ++i) {
      ASSERT_EQ(bitsOf(u.outBufs[0][i]), bitsOf(expected[size_t(i)])) << "sample " << i;
      ASSERT_EQ(bitsOf(u.outBufs[0][i]) & 0x7fffffffu, 0u) << "sample " << i << " not flushed";
    }
  }
}

// The constructor's first sample comes from a copy: the first block still
// starts the processor's stream. With the output as the memory of one input,
// and a control changing between blocks, every block equals the processor.
TEST_P(SCPluginUnit, StreamStartsAtTheFirstBlockAndMayOverwriteAnInput) {
  const int rate = 44100;
  TestUnit u(name(), 64, rate);
  playingInputs(u, name());
  const int shared = name() == "Selvan" ? int(selvan::kAmp) : int(korvid::kAmplitude);
  const int control = name() == "Selvan" ? int(selvan::kDepth) : int(korvid::kIndexHigh);
  u.holdInput(control, calc_BufRate, 50.0f);
  const std::vector<float> sharedInput = u.buffers[shared];
  u.outBufs[0] = u.buffers[shared].data();
  u.construct();
  const float constructorSample = u.outBufs[0][0];

  std::vector<float> rendered;
  const int blocks = 8;
  auto change = [&](int b) {
    u.buffers[shared] = sharedInput;
    u.buffers[control][0] = 50.0f * float(b + 1);
  };
  for (int b = 0; b < blocks; ++b) {
    change(b);
    u.calc();
    rendered.insert(rendered.end(), u.buffers[shared].begin(), u.buffers[shared].end());
  }
  u.destroy();

  u.outBufs[0] = u.out.data();
  const std::vector<float> expected = processorBlocks(u, blocks, rate, change);
  ASSERT_EQ(expected.size(), rendered.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(bitsOf(expected[i]), bitsOf(rendered[i])) << "sample " << i;
  }
  EXPECT_EQ(bitsOf(constructorSample), bitsOf(expected[0]));
}

// Only audio-rate units with 11 inputs run; others print one line in the
// constructor and stay silent. An allocation that fails leaves the unit
// silent too, and its destructor frees nothing. Silent includes the sample
// the constructor leaves for the constructors of the units that read it:
// the output's memory may hold anything before.
TEST_P(SCPluginUnit, MisusedOrStarvedUnitsAreSilent) {
  {
    TestUnit u(name(), 64, 44100.0);
    playingInputs(u, name());
    u.unit->mCalcRate = calc_BufRate;
    u.out.assign(u.out.size(), 9.0f);
    u.construct();
    EXPECT_EQ(bitsOf(u.out[0]), bitsOf(0.0f));
    EXPECT_EQ(server.prints, 1);
    EXPECT_EQ(server.allocs, 0);
    u.out.assign(u.out.size(), 9.0f);
    u.calc();
    for (float s : u.out) EXPECT_EQ(bitsOf(s), bitsOf(0.0f));
    u.destroy();
    EXPECT_EQ(server.frees, 0);
  }
  {
    server.failAlloc = true;
    TestUnit u(name(), 64, 44100.0);
    playingInputs(u, name());
    u.out.assign(u.out.size(), 9.0f);
    u.construct();
    EXPECT_EQ(bitsOf(u.out[0]), bitsOf(0.0f));
    u.out.assign(u.out.size(), 9.0f);
    u.calc();
    for (float s : u.out) EXPECT_EQ(bitsOf(s), bitsOf(0.0f));
    u.destroy();
    EXPECT_EQ(server.frees, 0);
  }
}

// The server looks up only its three entries; the processor's, the table's
// and the engine's symbols stay inside each module, so two plug-ins (or a
// plug-in and another copy of the same code) never bind to each other's.
TEST(SCPluginSymbols, ExportOnlyTheServersEntries) {
  for (const char* path : {SELVAN_SC_PLUGIN, KORVID_SC_PLUGIN}) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* entry : {"load", "api_version", "server_type"}) {
      EXPECT_NE(dlsym(handle, entry), nullptr) << path << ": " << entry;
    }
    for (const char* hidden :
         {"_ZN5movra13fillSineTableEPf", "_ZN6selvan5mydsp12instanceInitEi",
          "_ZN6korvid5mydsp12instanceInitEi", "_ZN6selvan19formsOfChosenTargetEv",
          "_ZN6korvid19formsOfChosenTargetEv", "_ZN6korvid10arithmetic15kEnvelopeTablesE"}) {
      EXPECT_EQ(dlsym(handle, hidden), nullptr) << path << ": " << hidden;
    }
    dlclose(handle);
  }
}

INSTANTIATE_TEST_SUITE_P(BothPlugins, SCPluginUnit, ::testing::Values("Selvan", "Korvid"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
