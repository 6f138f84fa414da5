// Reading and writing the 32-bit float audio files that tests exchange with
// the hosts they run, sample for sample (no scaling, no clipping).
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct Audio {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved
  std::string error;           // set when the file could not be read as float

  long frames() const { return channels ? long(samples.size()) / channels : 0; }
  std::vector<float> channel(int c) const;
};

Audio readAudio(const std::string& path);

// Writes a one-channel 32-bit float WAV file; returns false on failure.
bool writeFloatWav(const std::string& path, const std::vector<float>& samples, int rate);

}  // namespace testsupport
