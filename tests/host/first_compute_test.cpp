// The first signal vectors of a freshly loaded bundle performed on several
// threads at once, as a host with several processing threads does when a
// patch starts. A voice picks its instruction set at its first compute, so
// that choice is made by whichever threads get there first; it must be
// synchronised (ThreadSanitizer sees any write that is not), and every
// instance must give the output of a lone run, bit for bit.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/host_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kVector = 64;
constexpr int kVectors = 8;
constexpr int kInstances = 4;  // per external, each on a thread of its own

// Inputs that make each voice sound, changing within every vector.
TestSignals signalsFor(const std::string& name) {
  if (name == "selvan~") {
    return TestSignals(kVector, {220, 1, 0.5f, 0.5f, 0.9f, 110, 2, 0.75f, 0.25f, 100, 0.75f},
                       {0.5f, 0, 0.01f, 0, -0.001f, 0.25f, 0, 0, 0, 1, 0});
  }
  return TestSignals(kVector, {0, 200, 0.8f, 220, 1.5f, 3, 0.5f, 2, 2, 5, 123},
                     {0, 0, 0, 0.1f, 0, 0, 0, 0, 0, 0, 1});
}

struct Running {
  std::unique_ptr<movra::host::Instance> instance;
  TestSignals signals;
  std::vector<float> produced;

  explicit Running(const std::string& name) : signals(signalsFor(name)) {}

  bool run() {
    for (int v = 0; v < kVectors; ++v) {
      if (!instance->perform()) return false;
      produced.insert(produced.end(), signals.out.begin(), signals.out.end());
    }
    return true;
  }
};

// A copy of the bundle under its own name in a folder of its own: dlopen
// takes it for another file, so its code starts with nothing chosen even when
// this process has run the original.
class FreshCopies : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::newTempFolder("movra-first-compute-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<movra::host::Bundle> loadCopy(const BundleUnderTest& bundle) {
    const fs::path copy = dir_ / fs::path(bundle.path).filename();
    fs::copy_file(bundle.path, copy);
    return loadBundle(copy.string().c_str());
  }

  fs::path dir_;
};

TEST_F(FreshCopies, FirstComputesOnManyThreadsAtOnceGiveTheLoneOutput) {
  const fpmode::Scoped fp;
  std::vector<std::unique_ptr<movra::host::Bundle>> bundles;
  std::vector<std::unique_ptr<Running>> running;
  for (const BundleUnderTest& b : realBundles()) {
    bundles.push_back(loadCopy(b));
    ASSERT_TRUE(bundles.back());
    for (int i = 0; i < kInstances; ++i) {
      auto r = std::make_unique<Running>(b.name);
      r->instance = bundles.back()->create();
      ASSERT_TRUE(r->instance);
      ASSERT_TRUE(r->instance->compile(kVector, r->signals.inputs(), r->signals.outputs()));
      running.push_back(std::move(r));
    }
  }

  std::atomic<int> waiting{int(running.size())};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (auto& r : running) {
    threads.emplace_back([&, instance = r.get()] {
      // All threads reach their first perform together.
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      if (!instance->run()) failed = true;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(failed.load());

  // A lone run per external, now that its choice is made.
  size_t next = 0;
  for (size_t b = 0; b < bundles.size(); ++b) {
    Running lone(realBundles()[b].name);
    lone.instance = bundles[b]->create();
    ASSERT_TRUE(lone.instance);
    ASSERT_TRUE(lone.instance->compile(kVector, lone.signals.inputs(), lone.signals.outputs()));
    ASSERT_TRUE(lone.run());
    bool sounds = false;
    for (float s : lone.produced) sounds = sounds || s != 0.0f;
    EXPECT_TRUE(sounds) << realBundles()[b].name;
    for (int i = 0; i < kInstances; ++i, ++next) {
      const std::vector<float>& got = running[next]->produced;
      ASSERT_EQ(got.size(), lone.produced.size());
      for (size_t s = 0; s < got.size(); ++s) {
        ASSERT_EQ(bitsOf(got[s]), bitsOf(lone.produced[s]))
            << realBundles()[b].name << " instance " << i << " sample " << s;
      }
    }
  }
}

}  // namespace
