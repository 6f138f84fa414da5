// MIDI note numbers and velocities as korvid's inputs.
#pragma once

#include <cmath>

namespace korvid {

// Equal temperament with A4 (note 69) at 440 Hz, worked in double and
// rounded once, so the octaves of A are exact.
inline float noteFrequency(int note) {
  return static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
}

// Velocity 1..127 as a linear factor up to 1.
inline float velocityGain(int velocity) {
  return static_cast<float>(velocity) / 127.0f;
}

}  // namespace korvid
