// Programs that a test starts (movra, pd) are built for the target. In a
// cross build they run through the emulator the build names, which the tests
// put in front of the program; natively the list is empty.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#ifndef MOVRA_TEST_EMULATOR
#define MOVRA_TEST_EMULATOR ""
#endif

// The emulator's command words, separated by spaces in MOVRA_TEST_EMULATOR.
inline std::vector<std::string> emulatorWords() {
  std::vector<std::string> words;
  std::istringstream in(MOVRA_TEST_EMULATOR);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The command line that runs `program` with `args` on this build's target.
inline std::vector<std::string> targetCommand(const std::string& program,
                                              const std::vector<std::string>& args) {
  std::vector<std::string> argv = emulatorWords();
  argv.push_back(program);
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}
