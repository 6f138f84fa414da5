// Shared helpers of the host tests: the bundles under test, the instance
// record, the floating-point control register and test signals.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "contracts/dsp.h"
#include "host/embedded/embedded_host.h"
#include "hostglue/fp_mode.h"
#include "tests/support/bits.h"

struct BundleUnderTest {
  const char* name;  // class name, e.g. "selvan~"
  const char* path;
};

// The externals' bundles built by this tree.
inline std::vector<BundleUnderTest> realBundles() {
  std::vector<BundleUnderTest> bundles{{"selvan~", SELVAN_BUNDLE}};
#ifdef KORVID_BUNDLE
  bundles.push_back({"korvid~", KORVID_BUNDLE});
#endif
  return bundles;
}

inline void PrintTo(const BundleUnderTest& bundle, std::ostream* os) {
  *os << bundle.name;
}

inline std::string bundleName(const testing::TestParamInfo<BundleUnderTest>& info) {
  std::string name = info.param.name;
  return name.substr(0, name.find('~'));
}

// Loads a bundle; a load failure fails the calling test with the reason.
inline std::unique_ptr<movra::host::Bundle> loadBundle(const char* path) {
  movra::host::Bundle::LoadResult result = movra::host::Bundle::load(path);
  EXPECT_EQ(result.status, movra::host::LoadStatus::Loaded) << result.error;
  return std::move(result.bundle);
}

// The glue's instance record as a test sees it. The glue's own declaration
// cannot share a translation unit with namespace movra, so its layout is
// restated here; the load tests check its size against the class's.
struct GlueRecord {
  t_pxobject x_obj;
  void** pArgs;
  void* pRegistry;
  dsp* pProcessor;
  float** pVectors;
  int nInputs;
  int nOutputs;
};

inline GlueRecord* recordOf(const movra::host::Instance& instance) {
  return static_cast<GlueRecord*>(instance.record());
}

// Eleven input vectors of `length` samples: input k runs from base[k] in
// steps of slope[k], so every input differs from every other.
struct TestSignals {
  std::vector<std::vector<float>> in;
  std::vector<float> out;

  TestSignals(int length, const std::vector<float>& base, const std::vector<float>& slope)
      : in(base.size()), out(size_t(length), 0.0f) {
    for (size_t k = 0; k < base.size(); ++k) {
      in[k].resize(size_t(length));
      for (int i = 0; i < length; ++i) in[k][size_t(i)] = base[k] + slope[k] * float(i);
    }
  }

  std::vector<float*> inputs() {
    std::vector<float*> p;
    for (auto& v : in) p.push_back(v.data());
    return p;
  }
  std::vector<float*> outputs() { return {out.data()}; }
};
