// Command lines for cmd.exe, which the C library's system() runs. A word is
// quoted as the programs' own argument parsing (CommandLineToArgvW) reads it
// back; cmd.exe itself only needs the quotes.
#include <windows.h>

#include <fstream>
#include <sstream>

#include "host/windows_text.h"
#include "tests/support/shell_command.h"
#include "tests/support/windows_process.h"

namespace testsupport {

std::string shellQuoted(const std::string& word) {
  return quotedArgument(word);
}

CommandResult runCommand(const std::string& commandLine, const std::string& dir) {
  const std::string log = dir + "/command.log";
  CommandResult result;
  // cmd /c drops the first and the last quote of the whole line when it
  // holds more than two: the outer pair is for it to drop.
  const std::string line = "\"" + commandLine + " >" + shellQuoted(log) + " 2>&1\"";
  const int raw = _wsystem(movra::widen(line).c_str());
  result.status = raw;
  std::ifstream in(movra::widen(log).c_str());
  std::stringstream text;
  text << in.rdbuf();
  result.output = text.str();
  return result;
}

CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, int seconds) {
  (void)dir;  // the output is captured without a file of the test's
  const WindowsRun run =
      runWindowsProgram(program, args, nullptr, 1000ul * seconds, Capture::Together);
  CommandResult result;
  if (run.started && !run.timedOut && !isCrash(run.exitCode))
    result.status = static_cast<int>(run.exitCode);
  result.output = run.out;
  if (!run.started) result.output += "cannot start " + program + "\n";
  if (run.timedOut)
    result.output += program + " did not end within " + std::to_string(seconds) + " s\n";
  return result;
}

}  // namespace testsupport
