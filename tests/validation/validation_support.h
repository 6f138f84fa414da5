// What the validation tests share: the two externals' bundles, realistic
// input signals for each, and a renderer that drives an instance through the
// embedded host as a host does -- its own vectors, refilled and performed
// once per signal vector -- while checking that every output sample is
// written and nothing outside the output vector.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/embedded/embedded_host.h"
#include "hostglue/fp_mode.h"
#include "tests/support/bits.h"

namespace validation {

constexpr int kInputs = 11;
using Signals = std::array<std::vector<float>, kInputs>;

enum class Voice { kSelvan, kKorvid };

struct External {
  Voice voice;
  const char* name;  // class name
  const char* path;  // bundle file
};

inline std::vector<External> externals() {
  return {{Voice::kSelvan, "selvan~", SELVAN_BUNDLE}, {Voice::kKorvid, "korvid~", KORVID_BUNDLE}};
}

inline void PrintTo(const External& external, std::ostream* os) {
  *os << external.name;
}

inline std::string externalName(const testing::TestParamInfo<External>& info) {
  return info.param.voice == Voice::kSelvan ? "selvan" : "korvid";
}

// The bundle of an external, loaded once per process.
movra::host::Bundle& bundleOf(const External& external);

// n samples of every inlet, varying from sample to sample the way a patch
// would drive the voice: sweeps, steps, note resets, changing envelope
// selectors and durations. korvid's unused inlet carries NaN throughout.
Signals inputsFor(Voice voice, int n);

// Whether output sample i must be finite: every input that the voice reads
// is finite there.
bool readInputsFinite(Voice voice, const Signals& in, int i);

// Renders `in` through a new instance created at the host's current sampling
// rate, vectorLength samples per perform call, the last call shorter when
// the length does not divide the total (the chain is compiled again for it).
// A vector length of 0 runs a few empty calls first and then renders the
// whole signal in one call. With inPlaceInput >= 0 the output vector is that
// input's vector. Every check failure is reported through gtest.
std::vector<float> render(const External& external, const Signals& in, int vectorLength,
                          int inPlaceInput = -1);

// The same samples through the processor's compute directly, in one call,
// after init(samplingRate), with the perform routine's floating-point mode.
std::vector<float> computeDirectly(Voice voice, const Signals& in, int samplingRate);

// Index of the first sample whose bits differ, or -1.
int firstDifference(const std::vector<float>& a, const std::vector<float>& b);

// Restores the floating-point control word (perform leaves flush bits set).
using FloatModeGuard = fpmode::Scoped;

}  // namespace validation
