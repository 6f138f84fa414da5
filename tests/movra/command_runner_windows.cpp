// Running movra and temporary folders with the Windows calls. A file-size
// limit has no Windows form: the tests that need one are POSIX only.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/movra/command_runner.h"
#include "tests/support/temp_folder.h"
#include "tests/support/windows_process.h"

namespace fs = std::filesystem;

CommandResult runMovra(const std::vector<std::string>& args, long fileSizeLimit,
                       const char* stdoutFile) {
  CommandResult result;
  // Reported before anything is started, with status left at -1.
  if (fileSizeLimit > 0) {
    ADD_FAILURE() << "no file-size limit on Windows";
    return result;
  }
  const testsupport::WindowsRun run =
      testsupport::runWindowsProgram(MOVRA_PROGRAM, args, stdoutFile);
  if (!run.started) ADD_FAILURE() << "cannot start " << MOVRA_PROGRAM;
  // A timeout or a crash code leaves status at -1, as a signal does on POSIX.
  if (run.started && !run.timedOut && !testsupport::isCrash(run.exitCode))
    result.status = static_cast<int>(run.exitCode);
  result.out = run.out;
  result.err = run.err;
  return result;
}

TempFolder::TempFolder() {
  // Kept as UTF-8 with forward slashes, so that operator/ can append a name; u8path turns it back
  // wherever the folder is used.
  path_ = testsupport::newTempFolder("movra-test-").generic_u8string();
  if (path_.empty()) ADD_FAILURE() << "cannot create a temporary folder";
}

TempFolder::~TempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code error;
  fs::remove_all(fs::u8path(path_), error);
}

std::vector<std::string> TempFolder::entries() const {
  std::vector<std::string> names;
  std::error_code error;
  // If the folder cannot be opened, the iterator equals the end and the list comes back empty.
  for (const fs::directory_entry& e : fs::directory_iterator(fs::u8path(path_), error))
    names.push_back(e.path().filename().u8string());
  std::sort(names.begin(), names.end());
  return names;
}
