// Runs scsynth in non-real-time mode on a score and reads back what it wrote;
// writes the mono 32-bit float files that scores load into buffers.
#pragma once

#include <string>
#include <vector>

namespace sctest {

struct CommandResult {
  int status = -1;     // exit status, or -1 if the command did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs a shell command line, its output collected in a file in `dir`.
CommandResult runCommand(const std::string& commandLine, const std::string& dir);
std::string shellQuoted(const std::string& word);

// A fresh, empty folder under the test's work folder.
std::string freshDir(const std::string& name);

struct Audio {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved
  std::string error;           // set when the file could not be read

  long frames() const { return channels ? long(samples.size()) / channels : 0; }
  std::vector<float> channel(int c) const;
};

struct Render {
  int rate = 44100;
  int blockSize = 64;
  int channels = 1;
};

struct RenderResult {
  CommandResult run;
  Audio audio;
};

// `scsynth -N score _ out.wav rate WAV float` with the system plug-ins and
// the project's plug-in folder on -U. Empty program paths fail the render.
RenderResult renderScore(const std::string& scorePath, const std::string& dir, const Render& r);

Audio readAudio(const std::string& path);
bool writeFloatWav(const std::string& path, const std::vector<float>& samples, int rate);

// Where the programs and plug-ins are, as found when configuring.
std::string scsynthProgram();
std::string systemPluginDir();
std::string projectPluginDir();

}  // namespace sctest
