/*
 * Builds a synth definition in memory and serialises it for scsynth. Calls to constant, control
 * and unit append to lists and hand back Input references, which later units take as their inputs;
 * bytes then writes the lists out in a fixed order. References are plain indices into those lists,
 * so entries are only ever appended, and a unit's position is the order it was added in.
 */
#include "tests/sc/synthdef_file.h"

#include <cstring>
#include <stdexcept>

namespace sctest {

// Shifts an unsigned copy, highest byte first: 258 gives 0, 0, 1, 2.
void putInt32(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(u >> shift));
}

void putInt16(std::vector<uint8_t>& out, int16_t v) {
  const uint16_t u = static_cast<uint16_t>(v);
  out.push_back(uint8_t(u >> 8));
  out.push_back(uint8_t(u));
}

void putFloat(std::vector<uint8_t>& out, float v) {
  int32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  putInt32(out, bits);
}

void putPString(std::vector<uint8_t>& out, const std::string& s) {
  // The length goes into one byte, so 256 would wrap to 0 and misalign everything after it.
  if (s.size() > 255) throw std::invalid_argument("name longer than 255 bytes: " + s);
  out.push_back(uint8_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

Input SynthDef::constant(float value) {
  for (size_t i = 0; i < constants_.size(); ++i) {
    // Comparing bytes keeps 0.0 and -0.0 apart and lets a NaN match itself, which == would not.
    if (std::memcmp(&constants_[i], &value, sizeof value) == 0) return Input{-1, int32_t(i)};
  }
  constants_.push_back(value);
  return Input{-1, int32_t(constants_.size() - 1)};
}

Input SynthDef::control(const std::string& name, float initial) {
  if (controlUnit_ < 0) {
    if (!units_.empty()) throw std::logic_error("controls must come before every other unit");
    controlUnit_ = 0;
    units_.push_back(Unit{"Control", kControl, {}, 0, 0});
  }
  controlNames_.push_back(name);
  controlValues_.push_back(initial);
  // Each new control is one more output of the shared unit, so the Inputs returned for earlier
  // ones stay valid.
  units_[controlUnit_].outputs = int(controlValues_.size());
  return Input{controlUnit_, int32_t(controlValues_.size() - 1)};
}

Input SynthDef::unit(const std::string& name, Rate rate, const std::vector<Input>& inputs,
                     int outputs, int16_t special) {
  units_.push_back(Unit{name, rate, inputs, outputs, special});
  return Input{int32_t(units_.size() - 1), 0};
}

void SynthDef::out(const std::vector<Input>& channels) {
  out(constant(0.0f), channels);
}

void SynthDef::out(Input bus, const std::vector<Input>& channels) {
  std::vector<Input> inputs{bus};
  inputs.insert(inputs.end(), channels.begin(), channels.end());
  unit("Out", kAudio, inputs, 0);
}

std::vector<uint8_t> SynthDef::bytes() const {
  std::vector<uint8_t> b{'S', 'C', 'g', 'f'};
  putInt32(b, 2);
  putInt16(b, 1);
  putPString(b, name_);
  putInt32(b, int32_t(constants_.size()));
  for (float c : constants_) putFloat(b, c);
  putInt32(b, int32_t(controlValues_.size()));
  for (float v : controlValues_) putFloat(b, v);
  putInt32(b, int32_t(controlNames_.size()));
  for (size_t i = 0; i < controlNames_.size(); ++i) {
    putPString(b, controlNames_[i]);
    putInt32(b, int32_t(i));
  }
  putInt32(b, int32_t(units_.size()));
  for (const Unit& u : units_) {
    putPString(b, u.name);
    b.push_back(uint8_t(u.rate));
    putInt32(b, int32_t(u.inputs.size()));
    putInt32(b, u.outputs);
    putInt16(b, u.special);
    for (const Input& in : u.inputs) {
      putInt32(b, in.unit);
      putInt32(b, in.index);
    }
    // After the inputs comes one rate byte per output, so a Control with three outputs adds three
    // bytes.
    for (int k = 0; k < u.outputs; ++k) b.push_back(uint8_t(u.rate));
  }
  putInt16(b, 0);
  return b;
}

}  // namespace sctest
