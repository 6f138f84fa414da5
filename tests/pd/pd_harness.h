// Running Pure Data in batch mode on a test patch, running the movra
// command, and reading and writing the 32-bit float files they exchange.
#pragma once

#include <string>
#include <vector>

namespace pdtest {

struct CommandResult {
  int status = -1;     // exit status, or -1 if the command did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs a shell command line; output is collected through a file in `dir`.
CommandResult runCommand(const std::string& commandLine, const std::string& dir);

// Runs `pd -nogui -nosound -batch` on a patch, with the externals' folder on
// its path and the message "pdtest symbol DIR" sent after the patch is open.
// Stops it after 45 seconds at the latest.
CommandResult runPdBatch(const std::string& patch, const std::string& dir);

// Console lines that report a problem: anything mentioning an error, a
// failure, or an object that could not be created.
std::vector<std::string> problemLines(const std::string& console);

// How many console lines are exactly `line`.
int countLines(const std::string& console, const std::string& line);

struct Audio {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved
  std::string error;           // set when the file could not be read

  long frames() const { return channels ? long(samples.size()) / channels : 0; }
  std::vector<float> channel(int c) const;
};

Audio readAudio(const std::string& path);

// Writes a one-channel 32-bit float WAV file; returns false on failure.
bool writeFloatWav(const std::string& path, const std::vector<float>& samples, int rate);

// Quotes a word for the shell.
std::string quoted(const std::string& word);

}  // namespace pdtest
