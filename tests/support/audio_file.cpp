/*
 * Moves float samples between files and memory through libsndfile. Failures come back as values:
 * readAudio fills the error text, writeFloatWav returns false.
 */
#include "tests/support/audio_file.h"

#include <sndfile.h>

namespace testsupport {

std::vector<float> Audio::channel(int c) const {
  std::vector<float> one;
  // Interleaved stereo keeps channel 1 at indices 1, 3, 5; c must be below channels.
  for (long i = 0; i < frames(); ++i) one.push_back(samples[std::size_t(i * channels + c)]);
  return one;
}

Audio readAudio(const std::string& path) {
  Audio audio;
  // libsndfile wants a zeroed format field when opening for reading.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    audio.error = "cannot open " + path + ": " + sf_strerror(nullptr);
    return audio;
  }
  if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT) {
    // Reading goes on, so samples may be filled even though error is set.
    audio.error = path + ": not a 32-bit float file";
  }
  audio.channels = info.channels;
  audio.rate = info.samplerate;
  audio.samples.resize(std::size_t(info.frames * info.channels));
  // Float files are read as they are.
  sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
  const sf_count_t got = sf_readf_float(file, audio.samples.data(), info.frames);
  audio.samples.resize(std::size_t(got * info.channels));
  if (got != info.frames && audio.error.empty()) audio.error = "short read from " + path;
  sf_close(file);
  return audio;
}

bool writeFloatWav(const std::string& path, const std::vector<float>& samples, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
  const sf_count_t wrote = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
  // sf_close comes first in the condition, so the file is closed even after a short write.
  return sf_close(file) == 0 && wrote == sf_count_t(samples.size());
}

}  // namespace testsupport
