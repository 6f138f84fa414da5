/*
 * Generates test signals for the voices and produces their output by two routes, through a hosted
 * instance and by calling the processor directly, for comparison by bit pattern. A hosted render
 * compiles a chain of vectors, then for each call refills them with markers and samples, performs,
 * checks the markers and appends the output. The chain must be compiled before it is performed,
 * and again when the length changes. Loaded bundles are cached and shared, while each render has
 * its own instance and chain.
 */
#include "tests/validation/validation_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace validation {

namespace {

constexpr int kGuard = 16;
constexpr uint32_t kMarkerBits = 0x7FA0DEADu;  // a signalling NaN: no arithmetic yields it

// A host-owned sample vector with guard samples on both sides.
class GuardedVector {
 public:
  // For a capacity of 64 the buffer holds 96 floats: 16 guards, the 64 samples from index 16, and
  // 16 guards.
  explicit GuardedVector(int capacity)
      : buffer_(size_t(capacity) + 2 * kGuard, floatOfBits(kMarkerBits)), capacity_(capacity) {}
  float* data() { return buffer_.data() + kGuard; }
  void mark() { std::fill(buffer_.begin(), buffer_.end(), floatOfBits(kMarkerBits)); }
  // Checks the front guards and everything from sample `from` to the end of the buffer, unused
  // capacity included. With capacity 64 and `from` 10 that is indices 0 to 15 and 26 to 95; with
  // `from` 0 the whole buffer must be untouched.
  bool guardsIntact(int from) const {
    for (int i = 0; i < kGuard; ++i) {
      if (bitsOf(buffer_[size_t(i)]) != kMarkerBits) return false;
    }
    for (size_t i = size_t(kGuard + from); i < buffer_.size(); ++i) {
      if (bitsOf(buffer_[i]) != kMarkerBits) return false;
    }
    return true;
  }
  int capacity() const { return capacity_; }

 private:
  std::vector<float> buffer_;
  int capacity_;
};

struct Chain {
  std::vector<GuardedVector> inputs;
  GuardedVector output;
  std::vector<float*> inputPointers;
  std::vector<float*> outputPointers;

  // The pointers refer to the buffers of this chain's own vectors, so a copied chain would still
  // point into the original. The same pointers serve every compile, whatever the length.
  Chain(int capacity, int inPlaceInput)
      : inputs(size_t(kInputs), GuardedVector(capacity)), output(capacity) {
    for (GuardedVector& v : inputs) inputPointers.push_back(v.data());
    outputPointers.push_back(inPlaceInput >= 0 ? inputs[size_t(inPlaceInput)].data()
                                               : output.data());
  }
};

// One perform call over samples [offset, offset + length) of `in`; appends
// the output to `out`. Returns false after reporting a failure.
bool performVector(movra::host::Instance& instance, Chain& chain, const Signals& in, int offset,
                   int length, int inPlaceInput, std::vector<float>& out) {
  for (int k = 0; k < kInputs; ++k) {
    // Marking first also erases the previous call's samples, which a shorter last call would
    // otherwise leave behind its end.
    chain.inputs[size_t(k)].mark();
    std::copy_n(in[size_t(k)].begin() + offset, length, chain.inputs[size_t(k)].data());
  }
  chain.output.mark();
  std::string error;
  if (!instance.perform(&error)) {
    ADD_FAILURE() << error;
    return false;
  }
  const float* produced = chain.outputPointers[0];
  for (int i = 0; i < length; ++i) {
    if (bitsOf(produced[i]) == kMarkerBits) {
      ADD_FAILURE() << "output sample " << i << " of a vector of " << length << " at sample "
                    << offset << " was not written";
      return false;
    }
  }
  // When the output shares an input, the separate output vector is not connected at all, so not
  // one of its samples may change.
  if (!chain.output.guardsIntact(inPlaceInput >= 0 ? 0 : length)) {
    ADD_FAILURE() << "a sample outside the output vector was written (vector of " << length
                  << " at sample " << offset << ")";
    return false;
  }
  for (int k = 0; k < kInputs; ++k) {
    // The shared input now holds output, so its samples cannot be compared with `in`; only its
    // surroundings can be checked.
    if (k == inPlaceInput) {
      if (chain.inputs[size_t(k)].guardsIntact(length)) continue;
      ADD_FAILURE() << "a sample past the shared vector was written (vector of " << length
                    << " at sample " << offset << ")";
      return false;
    }
    // Compared by bits because korvid's last input is NaN, which is unequal to itself as a float.
    const float* v = chain.inputPointers[size_t(k)];
    if (!chain.inputs[size_t(k)].guardsIntact(length) ||
        !std::equal(v, v + length, in[size_t(k)].begin() + offset,
                    [](float a, float b) { return bitsOf(a) == bitsOf(b); })) {
      ADD_FAILURE() << "input vector " << k << " was written (vector of " << length << " at sample "
                    << offset << ")";
      return false;
    }
  }
  // Reached only when all checks passed, so a failed call adds nothing to `out`.
  out.insert(out.end(), produced, produced + length);
  return true;
}

bool compileChain(movra::host::Instance& instance, Chain& chain, int length) {
  std::string error;
  if (!instance.compile(length, chain.inputPointers, chain.outputPointers, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  return true;
}

// The phase is in cycles: 0.25 gives 1, and 1 is back at about 0.
float wave(double phase) {
  return float(std::sin(6.283185307179586 * phase));
}

}  // namespace

// Map entries do not move when others are added, so the returned reference stays valid. The map
// has no lock, so calls must not overlap between threads.
movra::host::Bundle& bundleOf(const External& external) {
  static std::map<std::string, std::unique_ptr<movra::host::Bundle>> loaded;
  std::unique_ptr<movra::host::Bundle>& bundle = loaded[external.path];
  if (!bundle) {
    movra::host::Bundle::LoadResult result = movra::host::Bundle::load(external.path);
    if (result.status != movra::host::LoadStatus::Loaded) {
      ADD_FAILURE() << result.error;
      // There is no bundle to return a reference to, so the process ends here.
      std::abort();
    }
    bundle = std::move(result.bundle);
  }
  return *bundle;
}

// The signals depend only on the voice, i and n. Some of selvan's ramps are scaled by n, so a
// shorter signal is not the start of a longer one: s[0] at sample 1000 is about 381 for n = 4096
// but 253 for n = 20000.
Signals inputsFor(Voice voice, int n) {
  Signals s;
  for (auto& v : s) v.assign(size_t(n), 0.0f);
  for (int i = 0; i < n; ++i) {
    const size_t at = size_t(i);
    const double t = double(i);
    if (voice == Voice::kSelvan) {
      s[0][at] = float(220.0 + 660.0 * (t / n));     // carrier sweep
      s[1][at] = (i / 1500) % 2 ? 1.0f : 0.5f;       // steps
      s[2][at] = 3.0f * wave(t / 5000.0);            // vibrato
      s[3][at] = 0.5f + 0.25f * wave(t / 3000.0);    // tremolo
      // Zero for samples 8000 to 11999, then again from 20000, every third block of 4000.
      s[4][at] = (i / 4000) % 3 == 2 ? 0.0f : 1.0f;  // silent stretches
      s[5][at] = float(110.0 + 220.0 * (double(i % 7000) / 7000.0));
      s[6][at] = 1.0f;
      s[7][at] = (i / 2500) % 2 ? 0.5f : -0.5f;
      s[8][at] = float(0.001 * t);
      s[9][at] = float(500.0 * (t / n));  // depth ramp
      s[10][at] = (i / 1000) % 2 ? 1.0f : -1.0f;
    } else {
      // Each note lasts 2900 samples: i = 6000 is note 2, 200 samples in.
      const int note = i / 2900;
      s[0][at] = (i % 2900) < 7 ? 1.0f : 0.0f;  // reset pulse per note
      s[1][at] = (note % 3 == 0) ? 900.0f : (note % 3 == 1 ? 2400.0f : 150.5f);
      // Replaces the value set just above for a single sample of each odd note, first at i = 4100.
      if (i % 2900 == 1200 && note % 2) s[1][at] = 300.0f;  // shortened mid-note
      s[2][at] = 0.8f;
      s[3][at] = float(220.0 * (1 + note % 4));
      s[4][at] = 1.0f + 0.01f * wave(t / 777.0);
      s[5][at] = 6.0f;
      s[6][at] = 0.5f;
      s[7][at] = (note % 2) ? 1.5f : 2.0f;
      s[8][at] = float(note % 9);
      // First reaches 9 in note 5. Its cycle of 10 notes runs against s[8]'s cycle of 9, so the
      // pairing of the two keeps shifting.
      s[9][at] = float((note + 4) % 10);                    // 9 picks ftbl0
      if (i % 2900 == 2000) s[8][at] = 2.5f;                // one odd selector
      s[10][at] = std::numeric_limits<float>::quiet_NaN();  // never read
    }
  }
  return s;
}

bool readInputsFinite(Voice voice, const Signals& in, int i) {
  // The last korvid input is left out since it is NaN throughout and would make every sample count
  // as not finite.
  const int read = voice == Voice::kSelvan ? kInputs : kInputs - 1;
  for (int k = 0; k < read; ++k) {
    if (!std::isfinite(in[size_t(k)][size_t(i)])) return false;
  }
  return true;
}

std::vector<float> render(const External& external, const Signals& in, int vectorLength,
                          int inPlaceInput) {
  const int n = int(in[0].size());
  std::vector<float> out;
  out.reserve(size_t(n));
  std::string error;
  std::unique_ptr<movra::host::Instance> instance = bundleOf(external).create(&error);
  if (!instance) {
    ADD_FAILURE() << error;
    return out;
  }
  Chain chain(vectorLength > 0 ? vectorLength : std::max(n, 1), inPlaceInput);
  if (vectorLength <= 0) {
    // Empty vectors must leave the instance as it was.
    if (!compileChain(*instance, chain, 0)) return out;
    // With length 0 the checks require every output sample and guard to stay marked, and nothing
    // is appended.
    for (int j = 0; j < 3; ++j) {
      if (!performVector(*instance, chain, in, 0, 0, inPlaceInput, out)) return out;
    }
    if (!compileChain(*instance, chain, n)) return out;
    performVector(*instance, chain, in, 0, n, inPlaceInput, out);
    return out;
  }
  // No length compiled yet, so the first pass compiles. For n = 20000 and vectorLength 4096, four
  // full calls are followed by one of 3616 samples, which compiles a second time.
  int compiled = -1;
  for (int offset = 0; offset < n; offset += vectorLength) {
    const int length = std::min(vectorLength, n - offset);
    if (length != compiled) {
      if (!compileChain(*instance, chain, length)) return out;
      compiled = length;
    }
    // A failure returns the samples gathered so far, so the short result also differs from a full
    // one in firstDifference.
    if (!performVector(*instance, chain, in, offset, length, inPlaceInput, out)) return out;
  }
  return out;
}

template <class Dsp>
std::vector<float> computeWith(const Signals& in, int samplingRate) {
  const int n = int(in[0].size());
  // compute takes pointers to non-const samples, so it works on a copy and the caller's signals
  // stay unchanged.
  Signals copy = in;
  std::array<float*, kInputs> inputs{};
  for (int k = 0; k < kInputs; ++k) inputs[size_t(k)] = copy[size_t(k)].data();
  std::vector<float> out(static_cast<size_t>(n));
  float* outputs[1] = {out.data()};
  Dsp processor;
  processor.init(samplingRate);
  const fpmode::Scoped mode(true);
  processor.compute(n, inputs.data(), outputs);
  return out;
}

std::vector<float> computeDirectly(Voice voice, const Signals& in, int samplingRate) {
  return voice == Voice::kSelvan ? computeWith<selvan::mydsp>(in, samplingRate)
                                 : computeWith<korvid::mydsp>(in, samplingRate);
}

// Equal NaN bits count as equal, while +0 and -0 differ. If one vector is the start of the other,
// the result is the shorter length: 3 and 5 samples give 3.
int firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (bitsOf(a[i]) != bitsOf(b[i])) return int(i);
  }
  return a.size() == b.size() ? -1 : int(n);
}

}  // namespace validation
