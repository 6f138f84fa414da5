// Writes the command file of a non-real-time render: timed OSC bundles, each
// preceded by its size as a big-endian int32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sctest {

// One OSC message; arguments are added in order.
class Message {
 public:
  explicit Message(std::string address) : address_(std::move(address)) {}
  Message& i(int32_t v);
  Message& f(float v);
  Message& s(const std::string& v);
  Message& b(const std::vector<uint8_t>& v);

  std::vector<uint8_t> bytes() const;

 private:
  std::string address_;
  std::string tags_ = ",";
  std::vector<uint8_t> args_;
};

class Score {
 public:
  // A bundle of messages performed at `seconds` from the start. Bundles must
  // be added in time order.
  void at(double seconds, const std::vector<Message>& messages);

  // The command file's contents.
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  bool write(const std::string& path) const;

 private:
  std::vector<uint8_t> bytes_;
};

// Common messages.
Message defRecv(const std::vector<uint8_t>& synthDef);
Message synthNew(const std::string& def, int node);  // added to the head of group 0
Message nodeSet(int node, const std::string& control, float value);
Message bufferAllocRead(int buffer, const std::string& path);

}  // namespace sctest
