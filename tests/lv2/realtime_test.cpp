// run() allocates nothing, takes no lock and writes nothing, and
// instantiate() answers a failed allocation with no handle. The test binary
// puts its own malloc family, pthread_mutex_lock and write in front of the C
// library's (its symbols are exported, so the loaded module binds to them),
// counts the calls made on the running thread while a plugin runs, and can
// make one allocation of that thread fail.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

#include "bridges/lv2/control_ports.h"
#include "tests/lv2/atom_sequence.h"
#include "tests/lv2/lilv_host.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
thread_local bool counting = false;
thread_local int calls = 0;

void count() {
  if (counting) ++calls;
}

// When not negative: how many allocations on this thread still succeed
// before one fails. It fails once; the count is then -1 again.
thread_local int allocationsBeforeFailure = -1;

// Counts a call of the malloc family; true when this one is to fail.
bool allocationFails() {
  count();
  return allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0;
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
  return allocationFails() ? nullptr : __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  return allocationFails() ? nullptr : __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  return allocationFails() ? nullptr : __libc_realloc(p, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  return allocationFails() ? nullptr : __libc_memalign(alignment, n);
}
int posix_memalign(void** p, size_t alignment, size_t n) {
  *p = allocationFails() ? nullptr : __libc_memalign(alignment, n);
  return *p ? 0 : 12;
}
int pthread_mutex_lock(pthread_mutex_t* m) {
  count();
  using Lock = int (*)(pthread_mutex_t*);
  static const Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  return real(m);
}
ssize_t write(int fd, const void* data, size_t n) {
  count();
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  return real(fd, data, n);
}
}

namespace {

constexpr int kBlock = 512;

// Counts the calls while `f` runs.
template <class F>
int callsDuring(F f) {
  calls = 0;
  counting = true;
  f();
  counting = false;
  return calls;
}

TEST(Lv2Realtime, CountingSeesTheModulesCalls) {
  // The interposition works only if the module's calls reach it: a call to
  // malloc through the dynamic linker, as the module would make it.
  using Malloc = void* (*)(size_t);
  const Malloc dynamicMalloc = reinterpret_cast<Malloc>(dlsym(RTLD_DEFAULT, "malloc"));
  void* p = nullptr;
  EXPECT_EQ(callsDuring([&] { p = dynamicMalloc(16); }), 1);
  free(p);
}

TEST(Lv2Realtime, RunAllocatesLocksAndWritesNothing) {
  LilvHost host;
  std::vector<float> buffers(16 * kBlock, 0.5f);
  std::vector<float> controls(16, 0.0f);
  MidiSequence seq(host.map(LV2_ATOM__Sequence), host.map(LV2_MIDI__MidiEvent));
  for (const char* id : {"selvan", "korvid", "selvan-cv", "korvid-cv"}) {
    for (int maxBlock : {0, 64, kBlock}) {
      PluginInstance plugin(host, id, 48000, maxBlock);
      ASSERT_TRUE(plugin.valid()) << id;
      const LilvPlugin* p = host.plugin(id);
      const uint32_t ports = lilv_plugin_get_num_ports(p);
      for (uint32_t k = 0; k < ports; ++k) {
        const std::string symbol =
            lilv_node_as_string(lilv_port_get_symbol(p, lilv_plugin_get_port_by_index(p, k)));
        if (symbol == "midi") {
          plugin.connect(k, seq.get());
        } else if (std::string(id).find("-cv") != std::string::npos || symbol == "out") {
          plugin.connect(k, buffers.data() + k * kBlock);
        } else {
          plugin.connect(k, &controls[k]);
        }
      }
      for (int round = 0; round < 3; ++round) {
        seq.clear();
        seq.add(7, 0x90, 60 + round, 100);
        seq.add(300, 0x80, 60 + round, 0);
        seq.add(301, 0xB0, 120, 0);
        controls.assign(16, static_cast<float>(round));  // new values each block
        EXPECT_EQ(callsDuring([&] { plugin.run(kBlock); }), 0)
            << id << " max block " << maxBlock << " round " << round;
      }
    }
  }
}

// Each allocation instantiate makes fails in turn, the first one first,
// until one instantiate makes them all: every plugin, with and without a
// stated maximum block length, then gives no handle (or a working one), and
// no exception reaches the host, which is C.
TEST(Lv2Allocation, InstantiateGivesNoHandleWhenAnAllocationFails) {
  LilvHost host;
  // Mapped now, so that the host's map allocates nothing during instantiate.
  for (const char* uri : {LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, LV2_MIDI__MidiEvent})
    host.map(uri);
  void* module = dlopen(MOVRA_LV2_BUNDLE "/movra_lv2.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto descriptor =
      reinterpret_cast<LV2_Descriptor_Function>(dlsym(module, "lv2_descriptor"));
  ASSERT_NE(descriptor, nullptr);

  int32_t maxBlock = kBlock;
  LV2_Options_Option options[2] = {{LV2_OPTIONS_INSTANCE, 0, host.map(LV2_BUF_SIZE__maxBlockLength),
                                    sizeof(int32_t), host.map(LV2_ATOM__Int), &maxBlock},
                                   {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
  const LV2_Feature map{LV2_URID__map, host.mapFeature()};
  const LV2_Feature optionsFeature{LV2_OPTIONS__options, options};
  const LV2_Feature* const withOptions[] = {&map, &optionsFeature, nullptr};
  const LV2_Feature* const mapOnly[] = {&map, nullptr};

  int plugins = 0;
  for (uint32_t index = 0; const LV2_Descriptor* d = descriptor(index); ++index, ++plugins) {
    for (const LV2_Feature* const* features : {mapOnly, withOptions}) {
      for (int failing = 0;; ++failing) {
        LV2_Handle handle = nullptr;
        bool threw = false;
        allocationsBeforeFailure = failing;
        try {
          handle = d->instantiate(d, 48000.0, MOVRA_LV2_BUNDLE "/", features);
        } catch (...) {
          threw = true;
        }
        const bool failed = allocationsBeforeFailure < 0;
        allocationsBeforeFailure = -1;
        EXPECT_FALSE(threw) << d->URI << ": allocation " << failing << " failed";
        if (handle) d->cleanup(handle);
        if (!failed) {
          EXPECT_NE(handle, nullptr) << d->URI << ": no allocation failed";
          break;
        }
      }
    }
  }
  EXPECT_EQ(plugins, 4);
  dlclose(module);
}

}  // namespace
