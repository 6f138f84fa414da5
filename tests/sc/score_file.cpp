/*
 * Encodes OSC messages and timed bundles into the bytes of a score. A Message collects type tags
 * and argument bytes side by side, and joins them behind its address when Score::at packs it into
 * a bundle. Each bundle is appended at once, so call order is file order.
 */
#include "tests/sc/score_file.h"

#include <cmath>
#include <fstream>

#include "tests/sc/synthdef_file.h"

namespace sctest {

namespace {

// OSC strings end with a NUL and are padded with NULs to a multiple of 4.
void putOscString(std::vector<uint8_t>& out, const std::string& s) {
  // Padding goes by the size of the whole buffer, so `out` must hold a multiple of 4 bytes on
  // entry. A 4-character string gets four NULs, because the first one is required.
  out.insert(out.end(), s.begin(), s.end());
  do {
    out.push_back(0);
  } while (out.size() % 4 != 0);
}

}  // namespace

Message& Message::i(int32_t v) {
  tags_ += 'i';
  putInt32(args_, v);
  return *this;
}

Message& Message::f(float v) {
  tags_ += 'f';
  putFloat(args_, v);
  return *this;
}

Message& Message::s(const std::string& v) {
  tags_ += 's';
  putOscString(args_, v);
  return *this;
}

Message& Message::b(const std::vector<uint8_t>& v) {
  tags_ += 'b';
  // The count leaves out the padding: a 5-byte blob is stored as the number 5 followed by 8 bytes.
  putInt32(args_, int32_t(v.size()));
  args_.insert(args_.end(), v.begin(), v.end());
  while (args_.size() % 4 != 0) args_.push_back(0);
  return *this;
}

std::vector<uint8_t> Message::bytes() const {
  std::vector<uint8_t> out;
  putOscString(out, address_);
  putOscString(out, tags_);
  out.insert(out.end(), args_.begin(), args_.end());
  return out;
}

void Score::at(double seconds, const std::vector<Message>& messages) {
  std::vector<uint8_t> bundle;
  putOscString(bundle, "#bundle");
  // Time tag: whole seconds, then the fraction in units of 2^-32 s.
  const double whole = std::floor(seconds);
  putInt32(bundle, int32_t(uint32_t(whole)));
  // Half a second gives 2^31, too large for int32_t, so the value goes through uint32_t first to
  // keep its bits.
  putInt32(bundle, int32_t(uint32_t(std::ldexp(seconds - whole, 32))));
  for (const Message& m : messages) {
    const std::vector<uint8_t> body = m.bytes();
    putInt32(bundle, int32_t(body.size()));
    bundle.insert(bundle.end(), body.begin(), body.end());
  }
  // This size does not count its own 4 bytes.
  putInt32(bytes_, int32_t(bundle.size()));
  bytes_.insert(bytes_.end(), bundle.begin(), bundle.end());
}

bool Score::write(const std::string& path) const {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes_.data()), std::streamsize(bytes_.size()));
  return bool(file);
}

Message defRecv(const std::vector<uint8_t>& synthDef) {
  return Message("/d_recv").b(synthDef);
}

Message synthNew(const std::string& def, int node) {
  return Message("/s_new").s(def).i(node).i(0).i(0);
}

Message nodeSet(int node, const std::string& control, float value) {
  return Message("/n_set").i(node).s(control).f(value);
}

Message bufferAllocRead(int buffer, const std::string& path) {
  return Message("/b_allocRead").i(buffer).s(path).i(0).i(0);
}

}  // namespace sctest
