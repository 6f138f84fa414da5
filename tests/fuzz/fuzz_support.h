// Shared pieces of the fuzz targets: a reader that turns the fuzzer's bytes
// into values (zeros once the bytes run out), and a property check that
// aborts, so that libFuzzer records the input as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/bit_pattern.h"

namespace fuzz {

using ::bitsOf;
using ::floatOfBits;

[[noreturn]] inline void fail(const char* property, const char* detail = "") {
  std::fprintf(stderr, "property violated: %s %s\n", property, detail);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(cond)                                                     \
  do {                                                                       \
    if (!(cond)) ::fuzz::fail(#cond, __FILE__ ":" FUZZ_STRINGIFY(__LINE__)); \
  } while (0)
#define FUZZ_STRINGIFY(x) FUZZ_STRINGIFY2(x)
#define FUZZ_STRINGIFY2(x) #x

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return pos_ >= size_; }
  std::size_t remaining() const { return empty() ? 0 : size_ - pos_; }
  const std::uint8_t* rest() const { return data_ + pos_; }

  std::uint8_t u8() { return empty() ? 0 : data_[pos_++]; }
  std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(u8()) << (8 * i);
    return v;
  }
  std::uint64_t u64() {
    const std::uint64_t lo = u32();
    return lo | (static_cast<std::uint64_t>(u32()) << 32);
  }
  float f32() { return floatOfBits(u32()); }
  double f64() {
    const std::uint64_t u = u64();
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
  }
  // A string of up to maxLength bytes (any byte values, NUL included).
  std::string text(std::size_t maxLength) {
    std::size_t n = u8();
    if (n > maxLength) n = maxLength;
    if (n > remaining()) n = remaining();
    std::string s(reinterpret_cast<const char*>(rest()), n);
    pos_ += n;
    return s;
  }
  // Everything not read yet.
  std::string tail() {
    std::string s(reinterpret_cast<const char*>(rest()), remaining());
    pos_ = size_;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace fuzz
