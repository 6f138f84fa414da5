// Starting movra on Windows: no signals there; a crash ends the program
// with an exception code, which stands in for the signal, as does the end
// of the time limit.
#include "tests/hostile/program_run.h"
#include "tests/support/windows_process.h"

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args) {
  ProgramRun run;
  const testsupport::WindowsRun w = testsupport::runWindowsProgram(program, args, nullptr, 120000);
  if (!w.started) return run;
  if (w.timedOut) {
    run.signal = -1;
  } else if (testsupport::isCrash(w.exitCode)) {
    run.signal = static_cast<int>(w.exitCode);
  } else {
    run.status = static_cast<int>(w.exitCode);
  }
  run.out = w.out;
  run.err = w.err;
  return run;
}
