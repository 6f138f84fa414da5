// The golden table's cases as a WebAssembly module of their own, for the
// web tests in node: each case's voice, rate, vector length and length, and
// its inlets' samples, built by the same definitions the native golden test
// renders (tests/golden/golden_cases.cpp).
#include "contracts/sampling_rate.h"
#include "golden/golden_cases.h"

#define GOLDEN_EXPORT(name) extern "C" __attribute__((used, export_name(#name)))

namespace {

constexpr int kCapacity = 4096;
float scratch[kCapacity];

const golden::Case& at(int i) {
  return golden::cases()[static_cast<size_t>(i)];
}

}  // namespace

GOLDEN_EXPORT(golden_count) int count() {
  return static_cast<int>(golden::cases().size());
}

GOLDEN_EXPORT(golden_name) const char* name(int i) {
  return at(i).name.c_str();
}

// 0 for selvan~, 1 for korvid~.
GOLDEN_EXPORT(golden_voice) int voice(int i) {
  return at(i).voice == golden::Voice::kSelvan ? 0 : 1;
}

// The rate the voice is given: the host's, truncated.
GOLDEN_EXPORT(golden_rate) int rate(int i) {
  return truncatedSamplingRate(at(i).hostRate);
}

GOLDEN_EXPORT(golden_vector) int vectorLength(int i) {
  return at(i).vectorLength;
}

GOLDEN_EXPORT(golden_samples) int samples(int i) {
  return at(i).samples;
}

GOLDEN_EXPORT(golden_capacity) int capacity() {
  return kCapacity;
}

// Samples start .. start + n - 1 of inlet k of case i, into the buffer
// that golden_buffer gives.
GOLDEN_EXPORT(golden_fill) void fill(int i, int k, int start, int n) {
  for (int j = 0; j < n && j < kCapacity; ++j) scratch[j] = at(i).inlets[k].at(start + j);
}

GOLDEN_EXPORT(golden_buffer) float* buffer() {
  return scratch;
}
