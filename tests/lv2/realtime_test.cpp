// run() allocates nothing, takes no lock and writes nothing. The test
// binary puts its own malloc family, pthread_mutex_lock and write in front
// of the C library's (its symbols are exported, so the loaded module binds
// to them) and counts the calls made on the running thread while a plugin
// runs.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>
#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <vector>

#include "host/lv2/control_ports.h"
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
}  // namespace

extern "C" {
void* malloc(size_t n) {
  count();
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  count();
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  count();
  return __libc_realloc(p, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  count();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** p, size_t alignment, size_t n) {
  count();
  *p = __libc_memalign(alignment, n);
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

}  // namespace
