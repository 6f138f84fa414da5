// Writes synth definition files (SCgf, version 2) for scsynth: constants,
// named controls and unit generators in the order they run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sctest {

enum Rate : int8_t { kScalar = 0, kControl = 1, kAudio = 2 };

// One input of a unit generator: an output of an earlier unit, or a constant.
struct Input {
  int32_t unit;   // -1 for a constant
  int32_t index;  // the unit's output index, or the constant's index
};

class SynthDef {
 public:
  explicit SynthDef(std::string name) : name_(std::move(name)) {}

  // A constant input; equal bit patterns share one entry.
  Input constant(float value);

  // Named controls, all outputs of one control-rate Control unit, which is
  // created with the first call and must come before every other unit.
  Input control(const std::string& name, float initial);

  // Adds a unit; returns its first output. `outputs` outputs, all at `rate`.
  Input unit(const std::string& name, Rate rate, const std::vector<Input>& inputs, int outputs = 1,
             int16_t special = 0);

  // Output k of a unit that `unit` returned.
  static Input output(Input first, int k) { return Input{first.unit, k}; }

  // Out.ar(bus, channels...); bus 0 when not given.
  void out(const std::vector<Input>& channels);
  void out(Input bus, const std::vector<Input>& channels);

  // The file: one definition, no variants.
  std::vector<uint8_t> bytes() const;

 private:
  struct Unit {
    std::string name;
    Rate rate;
    std::vector<Input> inputs;
    int outputs;
    int16_t special;
  };
  std::string name_;
  std::vector<float> constants_;
  std::vector<std::string> controlNames_;
  std::vector<float> controlValues_;
  int controlUnit_ = -1;
  std::vector<Unit> units_;
};

// Big-endian byte writing, shared with the score writer.
void putInt32(std::vector<uint8_t>& out, int32_t v);
void putInt16(std::vector<uint8_t>& out, int16_t v);
void putFloat(std::vector<uint8_t>& out, float v);
void putPString(std::vector<uint8_t>& out, const std::string& s);

}  // namespace sctest
