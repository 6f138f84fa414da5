// The cost of the denormal case: each voice's compute on inputs around the
// smallest normal float (so that products and phase increments fall into
// the subnormal range) against ordinary inputs, at vector length 64.
//
// "perform mode" runs compute under the floating-point mode the perform
// routine sets (flush-to-zero and denormals-are-zero), which is how the host
// runs it; "plain mode" runs it without, to show what that mode saves. The
// table at the end gives ns/sample and the denormal / ordinary ratio of each,
// measured in the same run; the target is a ratio of at most 2 in perform
// mode.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "hostglue/fp_mode.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace {

constexpr int kInputs = 11;
constexpr int kVector = 64;
constexpr int kBlocks = 64;  // vectors per iteration
constexpr int kSamples = kVector * kBlocks;
constexpr float kMinNormal = std::numeric_limits<float>::min();

using Signals = std::array<std::vector<float>, kInputs>;

enum class Voice { kSelvan, kKorvid };
enum class Input { kOrdinary, kDenormal };

// Values in [0.5, 2) x the smallest normal float, both signs: half of them
// subnormal.
float nearMinNormal(int i, int k) {
  const float scale = 0.5f + 0.1f * float((i * 7 + k * 3) % 15);
  return ((i + k) % 2 ? -scale : scale) * kMinNormal;
}

Signals makeInputs(Voice voice, Input kind) {
  Signals s;
  for (auto& v : s) v.assign(kSamples, 0.0f);
  for (int i = 0; i < kSamples; ++i) {
    const float t = float(i);
    for (int k = 0; k < kInputs; ++k) {
      float& x = s[size_t(k)][size_t(i)];
      if (kind == Input::kDenormal) {
        x = nearMinNormal(i, k);
      } else if (voice == Voice::kSelvan) {
        const float ordinary[kInputs] = {
            440.0f, 1.0f, 0.0f, 0.5f, 1.0f, 220.0f, 1.0f, 0.5f, 0.0f, 300.0f + 0.01f * t, 1.0f};
        x = ordinary[k];
      } else {
        const float ordinary[kInputs] = {(i % 2000) < 5 ? 1.0f : 0.0f,
                                         1500.0f,
                                         0.8f,
                                         330.0f,
                                         1.0f,
                                         5.0f,
                                         1.0f,
                                         2.0f,
                                         float((i / 2000) % 9),
                                         float((i / 2000 + 3) % 9),
                                         0.0f};
        x = ordinary[k];
      }
    }
  }
  return s;
}

// The perform routine's mode, or the default mode with the flush bits clear.
class FloatMode {
 public:
  explicit FloatMode(bool flush) : saved_(flush) {
    if (!flush) fpmode::write(fpmode::read() & ~fpmode::kFlushBits);
  }

 private:
  fpmode::Scoped saved_;
};

template <class Dsp>
void runVoice(benchmark::State& state, Voice voice, Input input, bool performMode) {
  Signals in = makeInputs(voice, input);
  std::vector<float> out(kSamples);
  Dsp processor;
  processor.init(44100);
  FloatMode mode(performMode);
  for (auto _ : state) {
    for (int b = 0; b < kBlocks; ++b) {
      float* ins[kInputs];
      for (int k = 0; k < kInputs; ++k) ins[k] = in[size_t(k)].data() + b * kVector;
      float* outs[1] = {out.data() + b * kVector};
      processor.compute(kVector, ins, outs);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
  state.counters["ns_per_sample"] =
      benchmark::Counter(double(kSamples), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

// Collects ns/sample per benchmark for the closing table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const auto it = run.counters.find("ns_per_sample");
      if (it != run.counters.end()) nsPerSample[run.benchmark_name()] = it->second.value * 1e9;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nsPerSample;
};

}  // namespace

int main(int argc, char** argv) {
  struct Case {
    const char* voice;
    Voice id;
  };
  const Case voices[] = {{"selvan", Voice::kSelvan}, {"korvid", Voice::kKorvid}};
  for (const Case& v : voices) {
    for (bool performMode : {true, false}) {
      for (Input input : {Input::kOrdinary, Input::kDenormal}) {
        const std::string name = std::string("denormal/") + v.voice + "/" +
                                 (performMode ? "perform_mode/" : "plain_mode/") +
                                 (input == Input::kOrdinary ? "ordinary" : "near_min_normal");
        const Voice id = v.id;
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
          if (id == Voice::kSelvan) {
            runVoice<selvan::mydsp>(state, id, input, performMode);
          } else {
            runVoice<korvid::mydsp>(state, id, input, performMode);
          }
        });
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\n%-8s %-13s %12s %16s %7s\n", "voice", "mode", "ordinary", "near min normal",
              "ratio");
  for (const Case& v : voices) {
    for (const char* mode : {"perform_mode", "plain_mode"}) {
      const std::string base = std::string("denormal/") + v.voice + "/" + mode + "/";
      const auto o = reporter.nsPerSample.find(base + "ordinary");
      const auto d = reporter.nsPerSample.find(base + "near_min_normal");
      if (o == reporter.nsPerSample.end() || d == reporter.nsPerSample.end()) continue;
      std::printf("%-8s %-13s %9.2f ns %13.2f ns %7.2f\n", v.voice, mode, o->second, d->second,
                  d->second / o->second);
    }
  }
  benchmark::Shutdown();
  return 0;
}
