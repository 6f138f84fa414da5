// Input vectors for comparing a voice with its reference: realistic
// signals, held values, special values (zeros of both signs, infinities,
// NaN, subnormals, huge magnitudes) and random bit patterns.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace voice_inputs {

inline float fromBits(uint32_t u) {
  float v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

inline const std::vector<float>& specials() {
  static const std::vector<float> values = [] {
    const float inf = std::numeric_limits<float>::infinity();
    return std::vector<float>{0.0f,
                              -0.0f,
                              1.0f,
                              -1.0f,
                              0.5f,
                              2.0f,
                              7.0f,
                              8.0f,
                              2.5f,
                              100.0f,
                              44100.0f,
                              11025.0f,
                              -11025.0f,
                              1e-4f,
                              -1e-4f,
                              1e-30f,
                              inf,
                              -inf,
                              fromBits(0x7FC00000u),
                              fromBits(0xFFC00001u),
                              fromBits(0x7F800001u),
                              fromBits(0x00000001u),
                              fromBits(0x80000001u),
                              fromBits(0x007FFFFFu),
                              1.17549435e-38f,
                              8388608.0f,
                              16777216.0f,
                              16777217.0f,
                              2147483648.0f,
                              -2147483648.0f,
                              1e12f,
                              -1e12f,
                              3.4028235e38f,
                              -3.4028235e38f,
                              0.99999994f,
                              -0.99999994f};
  }();
  return values;
}

// One vector of n samples in a randomly chosen style.
inline std::vector<float> vector(std::mt19937& rng, int n) {
  std::vector<float> v(n);
  const auto pick = [&](int count) {
    return static_cast<int>(rng() % static_cast<uint32_t>(count));
  };
  const float ranges[] = {1.0f, 2.0f, 100.0f, 2000.0f, 30000.0f, 1e7f, 1e12f};
  const float range = ranges[pick(7)];
  std::uniform_real_distribution<float> real(-range, range);
  const auto special = [&] { return specials()[pick(static_cast<int>(specials().size()))]; };
  switch (pick(7)) {
    case 0: {  // held realistic value
      const float x = real(rng);
      for (float& s : v) s = x;
      break;
    }
    case 1: {  // held special value
      const float x = special();
      for (float& s : v) s = x;
      break;
    }
    case 2:  // moving realistic values
      for (float& s : v) s = real(rng);
      break;
    case 3: {  // a slow ramp
      const float a = real(rng), step = real(rng) * 1e-3f;
      for (int i = 0; i < n; ++i) v[i] = a + step * static_cast<float>(i);
      break;
    }
    case 4:  // any bit pattern
      for (float& s : v) s = fromBits(rng());
      break;
    case 5:  // special values, one per sample
      for (float& s : v) s = special();
      break;
    default:  // mostly realistic, now and then special
      for (float& s : v) s = pick(20) == 0 ? special() : real(rng);
      break;
  }
  return v;
}

// A length from 1 to 4096, often at or near chunk and vector sizes.
inline int length(std::mt19937& rng) {
  const int usual[] = {1, 2, 7, 8, 9, 63, 64, 65, 255, 256, 257, 512, 1000, 4096};
  if (rng() % 3 == 0) return usual[rng() % 14];
  return 1 + static_cast<int>(rng() % 4096);
}

// Lengths of the calls a block of n samples is split into.
inline std::vector<int> splits(std::mt19937& rng, int n) {
  std::vector<int> calls;
  for (int done = 0; done < n;) {
    const int left = n - done;
    int len;
    switch (rng() % 4) {
      case 0:
        len = left;
        break;
      case 1:
        len = 1 + static_cast<int>(rng() % 8);
        break;
      default:
        len = 1 + static_cast<int>(rng() % static_cast<uint32_t>(left));
        break;
    }
    if (len > left) len = left;
    calls.push_back(len);
    done += len;
  }
  return calls;
}

// A phase as compute leaves it: in [0, 1), never -0.
inline float phase(std::mt19937& rng) {
  if (rng() % 4 == 0) return 0.0f;
  float p = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
  return p < 1.0f ? p : 0.0f;
}

}  // namespace voice_inputs
