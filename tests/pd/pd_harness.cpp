#include "pd_harness.h"

#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pdtest {

std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

CommandResult runCommand(const std::string& commandLine, const std::string& dir) {
  const std::string log = dir + "/command.log";
  CommandResult result;
  const int raw = std::system((commandLine + " >" + quoted(log) + " 2>&1").c_str());
  result.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  result.output = text.str();
  return result;
}

CommandResult runPdBatch(const std::string& patch, const std::string& dir) {
  const std::string command = std::string("timeout 45 ") + quoted(PD_EXECUTABLE) +
                              " -nogui -nosound -batch -noprefs -r 44100 -path " +
                              quoted(PD_EXTERNAL_DIR) + " -send " + quoted("pdtest symbol " + dir) +
                              " " + quoted(std::string(PD_PATCH_DIR) + "/" + patch);
  return runCommand(command, dir);
}

std::vector<std::string> problemLines(const std::string& console) {
  static const char* const kWords[] = {"error", "fail", "couldn't", "bad", "warning"};
  std::vector<std::string> problems;
  std::istringstream in(console);
  for (std::string line; std::getline(in, line);) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* word : kWords) {
      if (lower.find(word) != std::string::npos) {
        problems.push_back(line);
        break;
      }
    }
  }
  return problems;
}

int countLines(const std::string& console, const std::string& wanted) {
  int count = 0;
  std::istringstream in(console);
  for (std::string line; std::getline(in, line);) count += line == wanted;
  return count;
}

std::vector<float> Audio::channel(int c) const {
  std::vector<float> one;
  for (long i = 0; i < frames(); ++i) one.push_back(samples[std::size_t(i * channels + c)]);
  return one;
}

Audio readAudio(const std::string& path) {
  Audio audio;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    audio.error = path + ": " + sf_strerror(nullptr);
    return audio;
  }
  if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT) {
    audio.error = path + ": not a 32-bit float file";
  }
  audio.channels = info.channels;
  audio.rate = info.samplerate;
  audio.samples.resize(std::size_t(info.frames * info.channels));
  const sf_count_t got = sf_readf_float(file, audio.samples.data(), info.frames);
  audio.samples.resize(std::size_t(got * info.channels));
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
  const sf_count_t wrote = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
  return sf_close(file) == 0 && wrote == sf_count_t(samples.size());
}

}  // namespace pdtest
