#include "tests/pd/pd_harness.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pdtest {

std::string freshDir(const std::string& name) {
  return testsupport::freshDir(PD_WORK_DIR, name);
}

namespace {

CommandResult runPd(const std::string& prefix, const std::string& pd, const std::string& path,
                    const std::string& dir) {
  const std::string command =
      prefix + "timeout 45 " + shellQuoted(pd) +
      " -nogui -nosound -batch -noprefs -r 44100 -path " + shellQuoted(PD_EXTERNAL_DIR) +
      " -path " + shellQuoted(PD_TEST_EXTERNAL_DIR) + " -path " + shellQuoted(PD_TEST_VOICE_DIR) +
      " -send " + shellQuoted("pdtest symbol " + dir) + " " + shellQuoted(path);
  return runCommand(command, dir);
}

}  // namespace

CommandResult runPdPatch(const std::string& path, const std::string& dir) {
  return runPd("", PD_EXECUTABLE, path, dir);
}

CommandResult runPdBatchRefusing(const std::string& patch, const std::string& dir,
                                 const std::string& refusals) {
  return runPd("MOVRA_REFUSE=" + shellQuoted(refusals) + " ", PD_REFUSING_EXECUTABLE,
               std::string(PD_PATCH_DIR) + "/" + patch, dir);
}

CommandResult runPdBatch(const std::string& patch, const std::string& dir) {
  return runPdPatch(std::string(PD_PATCH_DIR) + "/" + patch, dir);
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

}  // namespace pdtest
