// Drives a voice's compute with inputs decoded from the fuzzer's bytes and
// checks what must hold for every input:
//   - every output sample is written and nothing outside the output vector
//     (a signalling-NaN marker, which no arithmetic produces, fills the output
//     and guard samples around it; the inputs must come back unchanged);
//   - a count of 0 or less writes nothing and changes no state;
//   - the same samples split across several calls give output and final
//     state bit-identical to one call, and so does the output vector being
//     one of the inputs;
//   - every sample whose inputs are clean (Traits::clean) is finite, whatever
//     came before it, so the voice recovers from the first clean sample after
//     a non-finite one;
//   - the state stays in its ranges (Traits::stateValid).
// Table reads outside their arrays are left to AddressSanitizer.
//
// Layout of the bytes: flags, rate choice, call lengths, then one mode per
// input, then a pool that per-sample inputs read from.
#pragma once

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "hostglue/fp_mode.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

constexpr int kInputs = 11;
constexpr int kMaxSamples = 4096;
constexpr int kMaxCalls = 8;
constexpr int kGuard = 16;
constexpr std::uint32_t kMarkerBits = 0x7FA0DEADu;  // a signalling NaN

// Values that sit on the edges the voices care about.
constexpr float kInteresting[] = {0.0f,
                                  -0.0f,
                                  1.0f,
                                  -1.0f,
                                  0.5f,
                                  0.7f,
                                  1.9f,
                                  -0.5f,
                                  2.0f,
                                  7.0f,
                                  8.0f,
                                  100.0f,
                                  11025.0f,
                                  44100.0f,
                                  1e6f,
                                  16777216.0f,
                                  16777217.0f,
                                  1.17549435e-38f /* smallest normal */,
                                  1e-45f /* smallest subnormal */,
                                  -1e-40f,
                                  3.40282347e38f,
                                  -3.40282347e38f,
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(),
                                  0.25f,
                                  -0.25f,
                                  1e-30f,
                                  4096.0f,
                                  0.01f};

constexpr float kScales[] = {1.0f, 0.5f, 0.01f, 100.0f, 1000.0f, 11025.0f, 1e-3f, 64.0f};

constexpr int kRates[] = {1,      8000, 22050,  44100,   48000,   96000, 192000,
                          768000, 0,    -44100, INT_MAX, INT_MIN, 2,     3};

struct Case {
  bool flushDenormals = false;
  bool inPlace = false;
  int inPlaceInput = 0;
  int rate = 44100;
  std::vector<int> calls;  // counts; a count <= 0 consumes no samples
  int total = 0;
  std::array<std::vector<float>, kInputs> in;
};

inline Case decodeCase(const std::uint8_t* data, std::size_t size) {
  ByteReader r(data, size);
  Case c;
  const std::uint8_t flags = r.u8();
  c.flushDenormals = flags & 1;
  c.inPlace = flags & 2;
  c.inPlaceInput = (flags >> 2) % kInputs;

  const std::uint8_t rateChoice = r.u8();
  const std::uint32_t rawRate = r.u32();
  c.rate = (rateChoice % 4 == 0) ? static_cast<int>(rawRate)
                                 : kRates[rawRate % (sizeof kRates / sizeof kRates[0])];

  const int calls = 1 + r.u8() % kMaxCalls;
  for (int j = 0; j < calls; ++j) {
    const std::uint16_t v = r.u16();
    int n = (v == 0xFFFF) ? -1 : v % (kMaxSamples + 1);
    if (n > kMaxSamples - c.total) n = kMaxSamples - c.total;
    c.calls.push_back(n);
    if (n > 0) c.total += n;
  }

  std::array<std::uint8_t, kInputs> mode{};
  std::array<std::uint32_t, kInputs> param{};
  for (int k = 0; k < kInputs; ++k) {
    mode[k] = r.u8();
    param[k] = r.u32();
  }
  const std::uint8_t* pool = r.rest();
  const std::size_t poolSize = r.remaining();

  for (int k = 0; k < kInputs; ++k) {
    std::vector<float>& v = c.in[k];
    v.assign(c.total, 0.0f);
    for (int i = 0; i < c.total; ++i) {
      const std::size_t at = static_cast<std::size_t>(i) * kInputs + k;
      switch (mode[k] % 4) {
        case 0:  // constant, any bit pattern
          v[i] = floatOfBits(param[k]);
          break;
        case 1:  // any bit pattern per sample
          if (poolSize >= 4) {
            std::uint32_t u;
            std::memcpy(&u, pool + (at * 4) % (poolSize - 3), 4);
            v[i] = floatOfBits(u);
          }
          break;
        case 2:  // small whole numbers, scaled, per sample
          if (poolSize > 0) {
            const int modulus = 2 + static_cast<int>(param[k] % 16);
            const int n = static_cast<std::int8_t>(pool[at % poolSize]) % modulus;
            v[i] = static_cast<float>(n) * kScales[(param[k] >> 4) % 8];
          }
          break;
        default:  // an edge value, held
          v[i] = kInteresting[param[k] % (sizeof kInteresting / sizeof kInteresting[0])];
          break;
      }
    }
  }
  return c;
}

// Output buffer with guard samples on both sides, all holding the marker.
struct GuardedOutput {
  explicit GuardedOutput(int n) : buffer(n + 2 * kGuard, floatOfBits(kMarkerBits)), length(n) {}
  float* data() { return buffer.data() + kGuard; }
  float at(int i) const { return buffer[kGuard + i]; }
  bool marker(int i) const { return bitsOf(buffer[kGuard + i]) == kMarkerBits; }
  void checkGuards() const {
    for (int g = 0; g < kGuard; ++g) {
      FUZZ_CHECK(bitsOf(buffer[g]) == kMarkerBits);
      FUZZ_CHECK(bitsOf(buffer[kGuard + length + g]) == kMarkerBits);
    }
  }
  std::vector<float> buffer;
  int length;
};

template <class Dsp, class Traits>
void runVoiceCase(const std::uint8_t* data, std::size_t size) {
  Case c = decodeCase(data, size);
  const int n = c.total;
  const std::array<std::vector<float>, kInputs> pristine = c.in;

  Dsp reference;
  reference.init(c.rate);
  Dsp split;
  split.init(c.rate);
  Dsp inPlace;
  inPlace.init(c.rate);

  const fpmode::Scoped mode(c.flushDenormals);

  // One call over every sample.
  std::array<float*, kInputs> ins{};
  for (int k = 0; k < kInputs; ++k) ins[k] = c.in[k].data();
  GuardedOutput whole(n);
  {
    float* outs[1] = {whole.data()};
    reference.compute(n, ins.data(), outs);
  }
  whole.checkGuards();
  for (int i = 0; i < n; ++i) FUZZ_CHECK(!whole.marker(i));
  FUZZ_CHECK(Traits::stateValid(reference, c.rate));
  for (int i = 0; i < n; ++i) {
    float sample[kInputs];
    for (int k = 0; k < kInputs; ++k) sample[k] = c.in[k][i];
    if (Traits::clean(sample)) FUZZ_CHECK(std::isfinite(whole.at(i)));
  }

  // The same samples in several calls.
  GuardedOutput parts(n);
  int offset = 0;
  for (int count : c.calls) {
    std::array<float*, kInputs> at{};
    for (int k = 0; k < kInputs; ++k) at[k] = c.in[k].data() + offset;
    float* outs[1] = {parts.data() + offset};
    const std::vector<std::uint32_t> before = Traits::stateBits(split);
    split.compute(count, at.data(), outs);
    if (count <= 0) {
      FUZZ_CHECK(Traits::stateBits(split) == before);
    } else {
      for (int i = offset; i < offset + count; ++i) FUZZ_CHECK(!parts.marker(i));
      offset += count;
    }
    // Nothing past this call's vector, up to the end of the guard.
    for (int i = offset; i < n + kGuard; ++i) {
      FUZZ_CHECK(bitsOf(parts.buffer[kGuard + i]) == kMarkerBits);
    }
    FUZZ_CHECK(Traits::stateValid(split, c.rate));
  }
  parts.checkGuards();
  for (int i = 0; i < n; ++i) FUZZ_CHECK(bitsOf(parts.at(i)) == bitsOf(whole.at(i)));
  FUZZ_CHECK(Traits::stateBits(split) == Traits::stateBits(reference));

  // compute reads its inputs and writes nothing but the output.
  for (int k = 0; k < kInputs; ++k) {
    for (int i = 0; i < n; ++i) FUZZ_CHECK(bitsOf(c.in[k][i]) == bitsOf(pristine[k][i]));
  }

  // The output vector is one of the inputs.
  if (c.inPlace) {
    const int shared = c.inPlaceInput;
    offset = 0;
    for (int count : c.calls) {
      std::array<float*, kInputs> at{};
      for (int k = 0; k < kInputs; ++k) at[k] = c.in[k].data() + offset;
      float* outs[1] = {at[shared]};
      inPlace.compute(count, at.data(), outs);
      if (count > 0) offset += count;
    }
    for (int i = 0; i < n; ++i) FUZZ_CHECK(bitsOf(c.in[shared][i]) == bitsOf(whole.at(i)));
    FUZZ_CHECK(Traits::stateBits(inPlace) == Traits::stateBits(reference));
  }
}

// |x| <= kCleanMagnitude keeps every product and sum of the voices finite.
constexpr float kCleanMagnitude = 1e8f;

inline bool moderate(float x) {
  return std::fabs(x) <= kCleanMagnitude;  // false for NaN and infinities
}

inline bool phaseInRange(float p) {
  return p >= 0.0f && p < 1.0f;
}

}  // namespace fuzz
