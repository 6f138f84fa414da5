#include "tests/movra/command_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

CommandResult runMovra(const std::vector<std::string>& args, long fileSizeLimit,
                       const char* stdoutFile) {
  char outName[] = "/tmp/movra-test-out-XXXXXX";
  char errName[] = "/tmp/movra-test-err-XXXXXX";
  const int outFd = mkstemp(outName);
  const int errFd = mkstemp(errName);
  CommandResult result;
  if (outFd < 0 || errFd < 0) {
    ADD_FAILURE() << "cannot create capture files";
    return result;
  }
  std::vector<std::string> argv{MOVRA_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int stdoutFd = stdoutFile ? open(stdoutFile, O_WRONLY) : outFd;
    dup2(stdoutFd >= 0 ? stdoutFd : outFd, 1);
    dup2(errFd, 2);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    if (fileSizeLimit > 0) {
      rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  close(outFd);
  close(errFd);
  result.out = readText(outName);
  result.err = readText(errName);
  unlink(outName);
  unlink(errName);
  return result;
}

TempFolder::TempFolder() {
  char name[] = "/tmp/movra-test-XXXXXX";
  if (!mkdtemp(name)) ADD_FAILURE() << "cannot create a temporary folder";
  path_ = name;
}

TempFolder::~TempFolder() {
  for (const std::string& e : entries()) unlink((path_ + "/" + e).c_str());
  rmdir(path_.c_str());
}

std::vector<std::string> TempFolder::entries() const {
  std::vector<std::string> names;
  if (DIR* d = opendir(path_.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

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
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  EXPECT_EQ(sf_writef_float(f, samples.data(), frames), frames);
  sf_close(f);
}
