#include "scsynth_run.h"

#include <sndfile.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sctest {

std::string scsynthProgram() {
  return SCSYNTH_EXECUTABLE;
}
std::string systemPluginDir() {
  return SC_SYSTEM_PLUGIN_DIR;
}
std::string projectPluginDir() {
  return MOVRA_SC_DIR;
}

std::string shellQuoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

CommandResult runCommand(const std::string& commandLine, const std::string& dir) {
  const std::string log = dir + "/command.log";
  const int raw = std::system((commandLine + " >" + shellQuoted(log) + " 2>&1").c_str());
  CommandResult result;
  if (raw != -1 && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  std::ifstream file(log);
  std::ostringstream text;
  text << file.rdbuf();
  result.output = text.str();
  return result;
}

std::string freshDir(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(SC_WORK_DIR) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::vector<float> Audio::channel(int c) const {
  std::vector<float> out;
  for (long i = 0; i < frames(); ++i) out.push_back(samples[size_t(i * channels + c)]);
  return out;
}

Audio readAudio(const std::string& path) {
  Audio audio;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) {
    audio.error = "cannot open " + path + ": " + sf_strerror(nullptr);
    return audio;
  }
  audio.channels = info.channels;
  audio.rate = info.samplerate;
  audio.samples.resize(size_t(info.frames) * size_t(info.channels));
  // Float files are read as they are: no scaling, no clipping.
  sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
  const sf_count_t got = sf_readf_float(file, audio.samples.data(), info.frames);
  if (got != info.frames) audio.error = "short read from " + path;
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
  const sf_count_t n = sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
  sf_close(file);
  return n == sf_count_t(samples.size());
}

RenderResult renderScore(const std::string& scorePath, const std::string& dir, const Render& r) {
  RenderResult result;
  if (scsynthProgram().empty() || systemPluginDir().empty()) {
    result.run.output = "scsynth or its plug-in folder was not found when configuring";
    return result;
  }
  const std::string out = dir + "/out.wav";
  std::ostringstream cmd;
  cmd << shellQuoted(scsynthProgram()) << " -N " << shellQuoted(scorePath) << " _ "
      << shellQuoted(out) << ' ' << r.rate << " WAV float -D 0 -o " << r.channels << " -i 0 -z "
      << r.blockSize << " -U " << shellQuoted(systemPluginDir() + ":" + projectPluginDir());
  result.run = runCommand(cmd.str(), dir);
  if (result.run.status == 0) result.audio = readAudio(out);
  return result;
}

}  // namespace sctest
