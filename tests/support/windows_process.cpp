/*
 * Runs a child program with redirected standard handles and collects what it wrote once it has
 * ended. Captured output goes to temporary files rather than pipes, so the child cannot block on a
 * full pipe while the parent only waits. The files vanish when their handles close, so they are
 * read after the wait but before that.
 */
#include "tests/support/windows_process.h"

#include <windows.h>

#include "host/windows_text.h"

namespace testsupport {
namespace {

// A capture file in the temporary folder, deleted when its last handle
// closes; the handle is inherited by the child.
HANDLE captureFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"mvr", 0, name))
    return INVALID_HANDLE_VALUE;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

std::string contents(HANDLE file) {
  std::string text;
  if (file == INVALID_HANDLE_VALUE) return text;
  // The child wrote through an inherited copy of this handle, which shares its file position, so
  // that position is now behind the output.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  return text;
}

// The C runtime writes text with "\r\n" line ends.
std::string withNewlines(const std::string& text) {
  std::string lines;
  // Only a "\r" directly before "\n" is dropped: "a\r\r\n" becomes "a\r\n", and a lone or final
  // "\r" stays.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  return lines;
}

}  // namespace

std::string quotedArgument(const std::string& word) {
  std::string q = "\"";
  std::size_t backslashes = 0;
  for (char c : word) {
    if (c == '\\') {
      // Held back until the next character shows whether the run needs doubling: a\"b becomes
      // "a\\\"b", with 2 * 1 + 1 backslashes.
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

WindowsRun runWindowsProgram(const std::string& program, const std::vector<std::string>& args,
                             const char* stdoutFile, unsigned long timeLimitMs, Capture capture) {
  WindowsRun run;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE out = stdoutFile ? CreateFileW(movra::widen(stdoutFile).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                                        0, nullptr)
                          : captureFile();
  const bool together = capture == Capture::Together && !stdoutFile;
  // One handle for both streams means one file position, so their writes follow each other instead
  // of overlapping.
  HANDLE err = together ? out : captureFile();
  std::string line = quotedArgument(program);
  for (const std::string& a : args) line += " " + quotedArgument(a);
  // CreateProcessW may modify its command line, so it needs a mutable buffer.
  std::wstring wideLine = movra::widen(line);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // The job ends the program and everything it started when the time is up.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  if (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
      CreateProcessW(movra::widen(program).c_str(), wideLine.data(), nullptr, nullptr, TRUE,
                     CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    run.started = true;
    // The program is still suspended here, so it cannot start a child before it belongs to the
    // job.
    AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    if (WaitForSingleObject(process.hProcess, timeLimitMs) == WAIT_TIMEOUT) {
      run.timedOut = true;
      TerminateJobObject(job, 1);
      // Termination is asynchronous, and the exit code is final only once the process has ended.
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    run.exitCode = code;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  // Closing the last job handle ends processes the program left running, before the captures are
  // read.
  CloseHandle(job);
  if (!stdoutFile) run.out = withNewlines(contents(out));
  if (!together) run.err = withNewlines(contents(err));
  // With Together, err is the same handle as out and must be closed only once.
  for (HANDLE h : {in, out, together ? INVALID_HANDLE_VALUE : err})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return run;
}

}  // namespace testsupport
