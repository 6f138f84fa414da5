/*
 * Moves the command tests' text and float audio to and from disk, with libsndfile for the audio,
 * whose helpers report errors as gtest failures.
 */
#include "tests/movra/command_runner.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <fstream>
#include <sstream>

// A file that cannot be opened gives an empty string.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<float> readSamples(const std::string& path, int* rate) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) {
    // With no handle to ask, a null argument gives the error of the failed open.
    ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
    return {};
  }
  EXPECT_EQ(info.channels, 1) << path;
  std::vector<float> samples(static_cast<size_t>(info.frames));
  EXPECT_EQ(sf_readf_float(f, samples.data(), info.frames), info.frames) << path;
  if (rate) *rate = info.samplerate;
  sf_close(f);
  return samples;
}

void writeFloatWav(const std::string& path, const std::vector<float>& samples, int rate,
                   int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  // ASSERT_NE returns from this function only, so the calling test goes on.
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // Six interleaved samples in two channels are three frames.
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  EXPECT_EQ(sf_writef_float(f, samples.data(), frames), frames);
  sf_close(f);
}
