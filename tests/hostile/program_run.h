// Runs a program with arguments and captures its exit status and output.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, if any
  std::string out;  // standard output
  std::string err;  // standard error
};

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args);
