/*
 * Builds the command lines that run Pure Data on a test patch and sifts the console text that
 * comes back. Both ways of starting pd share one argument list, so a run with refused allocations
 * differs only in its executable and environment. The two line scanners work on the captured
 * output and keep no state.
 */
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

// Batch mode without real-time priority (-nrt): run as root, pd would
// otherwise spin its batch loop at real-time priority.
std::vector<std::string> pdArguments(const std::string& path, const std::string& dir) {
  // The rate must equal the one the tests pass to movra render, or the recordings cannot match
  // sample for sample.
  return {"-nrt",
          "-nogui",
          "-nosound",
          "-batch",
          "-noprefs",
          "-r",
          "44100",
          "-path",
          PD_EXTERNAL_DIR,
          "-path",
          PD_TEST_EXTERNAL_DIR,
          "-path",
          PD_TEST_VOICE_DIR,
          "-send",
          "pdtest symbol " + dir,
          path};
}

}  // namespace

CommandResult runPdPatch(const std::string& path, const std::string& dir) {
  return runProgram(PD_EXECUTABLE, pdArguments(path, dir), dir, 45);
}

CommandResult runPdBatchRefusing(const std::string& patch, const std::string& dir,
                                 const std::string& refusals) {
  // The assignment prefix needs a shell; timeout inherits the variable and passes it on to pd.
  std::string command = "MOVRA_REFUSE=" + shellQuoted(refusals) + " timeout 45 " +
                        shellQuoted(PD_REFUSING_EXECUTABLE);
  // Quoting keeps "pdtest symbol DIR" a single argument to -send.
  for (const std::string& a : pdArguments(std::string(PD_PATCH_DIR) + "/" + patch, dir))
    command += " " + shellQuoted(a);
  return runCommand(command, dir);
}

CommandResult runPdBatch(const std::string& patch, const std::string& dir) {
  return runPdPatch(std::string(PD_PATCH_DIR) + "/" + patch, dir);
}

std::vector<std::string> problemLines(const std::string& console) {
  // Matched as lowercase substrings, so "Failed" counts, and so does a path containing "bad".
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
        // A line holding several of the words is reported once.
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
