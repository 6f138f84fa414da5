// Running movra and temporary folders with the POSIX calls.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/movra/command_runner.h"

// Captures output in temporary files instead of pipes, so the program cannot block on a full pipe
// while this function just waits for it to end.
CommandResult runMovra(const std::vector<std::string>& args, long fileSizeLimit,
                       const char* stdoutFile) {
  char outName[] = "/tmp/movra-test-out-XXXXXX";
  char errName[] = "/tmp/movra-test-err-XXXXXX";
  const int outFd = mkstemp(outName);
  const int errFd = mkstemp(errName);
  CommandResult result;
  if (outFd < 0 || errFd < 0) {
    ADD_FAILURE() << "cannot create capture files";
    return result;
  }
  std::vector<std::string> argv{MOVRA_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // The pointers refer to the strings in argv, which must not change from here until execv; the
  // null pointer ends the list.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // Opened without O_CREAT, so stdoutFile must already exist; if it cannot be opened, the output
    // goes to the capture file.
    const int stdoutFd = stdoutFile ? open(stdoutFile, O_WRONLY) : outFd;
    dup2(stdoutFd >= 0 ? stdoutFd : outFd, 1);
    dup2(errFd, 2);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, 0);
    // Set in the child alone, so the test process keeps its own limit. It stays in force across
    // execv.
    if (fileSizeLimit > 0) {
      rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(cargv[0], cargv.data());
    // Reached only if execv fails; _exit skips the exit handlers and stream buffers copied from
    // the test process.
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  // A program ended by a signal leaves status at -1.
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  close(outFd);
  close(errFd);
  result.out = readText(outName);
  result.err = readText(errName);
  unlink(outName);
  unlink(errName);
  return result;
}

TempFolder::TempFolder() {
  char name[] = "/tmp/movra-test-XXXXXX";
  if (!mkdtemp(name)) ADD_FAILURE() << "cannot create a temporary folder";
  path_ = name;
}

TempFolder::~TempFolder() {
  for (const std::string& e : entries()) unlink((path_ + "/" + e).c_str());
  rmdir(path_.c_str());
}

std::vector<std::string> TempFolder::entries() const {
  std::vector<std::string> names;
  if (DIR* d = opendir(path_.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  // readdir promises no order.
  std::sort(names.begin(), names.end());
  return names;
}
