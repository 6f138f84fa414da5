// Runs the built movra program and captures what it prints, and small file
// helpers for the command tests.
#pragma once

#include <string>
#include <vector>

struct CommandResult {
  int status = -1;  // exit status; -1 if the program did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs MOVRA_PROGRAM with the arguments. fileSizeLimit > 0 caps the size of
// files the program may write, in bytes (RLIMIT_FSIZE), to make writes fail.
// With stdoutFile, standard output goes to that file instead of `out`.
CommandResult runMovra(const std::vector<std::string>& args, long fileSizeLimit = 0,
                       const char* stdoutFile = nullptr);

// A fresh empty folder, removed with everything in it when the object goes.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

// Mono float samples of an audio file, with its rate; fails the test when
// the file cannot be read.
std::vector<float> readSamples(const std::string& path, int* rate = nullptr);
// Writes a 32-bit float WAV file with the given channel count (samples
// interleaved).
void writeFloatWav(const std::string& path, const std::vector<float>& samples, int rate,
                   int channels = 1);
