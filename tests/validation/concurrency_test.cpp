// Instances created and freed on one thread while other threads run the
// perform routine of existing instances of the same externals, as a host
// does when a patch is edited while its sound runs. Every instance's output
// must equal a lone run of the same inputs, bit for bit, and the run must be
// clean under ThreadSanitizer (the shared tables are what is at stake: every
// new instance's init would rebuild them).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/validation/validation_support.h"

namespace validation {
namespace {

constexpr int kPerformThreads = 4;
constexpr int kInstancesPerExternal = 3;  // existing instances, spread over the threads
constexpr int kVector = 64;
constexpr int kVectors = 1500;    // per existing instance
constexpr int kMinCycles = 50;    // create/free cycles per external, at least
constexpr int kProbeVectors = 4;  // performed by each new instance

struct Running {
  const External* external;
  const Signals* in;
  std::unique_ptr<movra::host::Instance> instance;
  std::vector<std::vector<float>> inputs;  // the host's vectors
  std::vector<float> output;
  std::vector<float> produced;

  std::vector<float*> inputPointers() {
    std::vector<float*> p;
    for (auto& v : inputs) p.push_back(v.data());
    return p;
  }

  // One signal vector: refill the host's input vectors, perform, keep the
  // output.
  bool step(int vector) {
    const size_t offset = size_t(vector) * kVector;
    for (int k = 0; k < kInputs; ++k) {
      std::copy_n((*in)[size_t(k)].begin() + long(offset), kVector, inputs[size_t(k)].begin());
    }
    if (!instance->perform()) return false;
    produced.insert(produced.end(), output.begin(), output.end());
    return true;
  }
};

std::unique_ptr<Running> start(const External& external, const Signals& in) {
  auto r = std::make_unique<Running>();
  r->external = &external;
  r->in = &in;
  std::string error;
  r->instance = bundleOf(external).create(&error);
  EXPECT_NE(r->instance, nullptr) << error;
  if (!r->instance) return nullptr;
  r->inputs.assign(kInputs, std::vector<float>(kVector));
  r->output.assign(kVector, 0.0f);
  r->produced.reserve(size_t(kVector) * kVectors);
  EXPECT_TRUE(r->instance->compile(kVector, r->inputPointers(), {r->output.data()}, &error))
      << error;
  return r;
}

TEST(Concurrency, CreatingAndFreeingWhilePerformingChangesNoOutput) {
  FloatModeGuard mode;
  const std::vector<External> all = externals();
  std::vector<Signals> signals;
  std::vector<std::vector<float>> lone;
  for (const External& e : all) {
    signals.push_back(inputsFor(e.voice, kVector * kVectors));
    lone.push_back(render(e, signals.back(), kVector));
  }

  // The existing instances, created before any thread runs, thread t
  // performing instances t, t + kPerformThreads, ...
  std::vector<std::unique_ptr<Running>> existing;
  for (int j = 0; j < kInstancesPerExternal; ++j) {
    for (size_t e = 0; e < all.size(); ++e) {
      existing.push_back(start(all[e], signals[e]));
      ASSERT_NE(existing.back(), nullptr);
    }
  }

  std::atomic<bool> go{false};
  std::atomic<int> performing{kPerformThreads};
  std::atomic<bool> performFailed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kPerformThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int v = 0; v < kVectors; ++v) {
        for (size_t j = size_t(t); j < existing.size(); j += kPerformThreads) {
          if (!existing[j]->step(v)) performFailed = true;
        }
      }
      performing.fetch_sub(1);
    });
  }

  // Meanwhile: new instances of both externals, each performing a few
  // vectors (which must match the lone run's start) and then freed.
  go = true;
  int cycles = 0;
  bool probesMatch = true;
  while (performing.load() > 0 || cycles < kMinCycles) {
    for (size_t e = 0; e < all.size(); ++e) {
      std::unique_ptr<Running> probe = start(all[e], signals[e]);
      ASSERT_NE(probe, nullptr);
      for (int v = 0; v < kProbeVectors; ++v) ASSERT_TRUE(probe->step(v));
      probesMatch =
          probesMatch && std::equal(probe->produced.begin(), probe->produced.end(), lone[e].begin(),
                                    [](float a, float b) { return bitsOf(a) == bitsOf(b); });
      probe->instance->free();
    }
    ++cycles;
  }
  for (std::thread& t : threads) t.join();

  EXPECT_FALSE(performFailed.load());
  EXPECT_TRUE(probesMatch);
  for (size_t j = 0; j < existing.size(); ++j) {
    const size_t e = j % all.size();
    EXPECT_EQ(firstDifference(lone[e], existing[j]->produced), -1)
        << all[e].name << " instance " << j;
  }
  RecordProperty("create_free_cycles", cycles);
  std::printf("%d perform threads, %zu running instances, %d create/free cycles per external\n",
              kPerformThreads, existing.size(), cycles);
}

}  // namespace
}  // namespace validation
