// Running a shell command line from a test, with its output collected, and
// the per-test work folders such tests write into.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct CommandResult {
  int status = -1;     // exit status, or -1 if the command did not exit normally
  std::string output;  // standard output and standard error together
};

// Quotes a word for the shell.
std::string shellQuoted(const std::string& word);

// Runs a shell command line; its output is collected through a file in `dir`.
CommandResult runCommand(const std::string& commandLine, const std::string& dir);

// Runs a program with arguments, ended after `seconds` (a guard: the
// program is expected to stop by itself long before), its output collected
// as by runCommand. Line ends are "\n" whatever the program wrote.
CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, int seconds);

// A fresh, empty folder `name` under `root`.
std::string freshDir(const std::string& root, const std::string& name);

}  // namespace testsupport
