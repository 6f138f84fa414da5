// Starting a program on Windows from a test: its arguments quoted as the
// C runtime and CommandLineToArgvW read them back, standard input empty,
// standard output and error captured, and a time limit after which it and
// every process it started are ended. Windows only.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct WindowsRun {
  bool started = false;
  bool timedOut = false;
  unsigned long exitCode = 0;  // a crash gives an exception code, 0xC0000000 and up
  std::string out;             // standard output (empty when it went to a file)
  std::string err;             // standard error
  // (both with "\n" line ends, as the C runtime's "\r\n" are read back)
};

// One argument as it must appear on a command line.
std::string quotedArgument(const std::string& word);

enum class Capture { Apart, Together };

// Runs `program` (UTF-8 path) with `args`; with stdoutFile, standard output
// is written to that existing file instead of captured. Together captures
// both streams in `out`, in the order they were written.
WindowsRun runWindowsProgram(const std::string& program, const std::vector<std::string>& args,
                             const char* stdoutFile = nullptr, unsigned long timeLimitMs = 300000,
                             Capture capture = Capture::Apart);

// Whether an exit code is a crash (an exception code) rather than an exit.
inline bool isCrash(unsigned long code) {
  return code >= 0xC0000000ul;
}

}  // namespace testsupport
