// Command lines for the POSIX shell.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/shell_command.h"

namespace testsupport {

// Single quotes keep the shell from expanding anything; an embedded quote closes, escapes and
// reopens them, so it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

CommandResult runCommand(const std::string& commandLine, const std::string& dir) {
  const std::string log = dir + "/command.log";
  CommandResult result;
  const int raw = std::system((commandLine + " >" + shellQuoted(log) + " 2>&1").c_str());
  // system returns a wait status, not an exit code; no child process, or a shell ended by a
  // signal, gives -1.
  result.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  result.output = text.str();
  return result;
}

CommandResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& dir, int seconds) {
  // timeout exits with 124 when the time runs out, and that becomes the status.
  std::string line = "timeout " + std::to_string(seconds) + " " + shellQuoted(program);
  for (const std::string& a : args) line += " " + shellQuoted(a);
  return runCommand(line, dir);
}

}  // namespace testsupport
