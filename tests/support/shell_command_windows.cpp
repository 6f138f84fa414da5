// Command lines for cmd.exe, which the C library's system() runs. A word is
// quoted as the programs' own argument parsing (CommandLineToArgvW) reads it
// back; cmd.exe itself only needs the quotes.
#include <windows.h>

#include <fstream>
#include <sstream>

#include "host/windows_text.h"
#include "support/shell_command.h"

namespace testsupport {

std::string shellQuoted(const std::string& word) {
  std::string q = "\"";
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal except before a quote, where they escape.
    q.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    q += c;
  }
  q.append(2 * backslashes, '\\');
  return q + "\"";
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

}  // namespace testsupport
