#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "movra/file_system.h"

namespace movra {
namespace fs {

Kind kindOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return Kind::Missing;
  return S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
}

std::string executableFolder() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  const std::string exe(buf, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string realFolder(const std::string& folder) {
  char buf[PATH_MAX];
  return realpath(folder.c_str(), buf) ? std::string(buf) : folder;
}

long nameMax(const std::string& folder) {
  const long n = pathconf(folder.c_str(), _PC_NAME_MAX);
  return n > 0 ? n : 0;
}

int openForReading(const std::string& path) {
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

int createTemporary(std::string& path) {
  const int fd = mkstemp(path.data());
  if (fd < 0) return fd;
  // mkstemp makes the file private; give it the permissions a new file gets.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  return fd;
}

int syncFile(int fd) {
  return fsync(fd);
}

int closeFile(int fd) {
  return close(fd);
}

int removeFile(const std::string& path) {
  return unlink(path.c_str());
}

int replaceFile(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str());
}

namespace {

// The temporary file being written, removed if the program is interrupted.
char gInterruptedTemp[4096];

extern "C" void removeTempAndExit(int sig) {
  if (gInterruptedTemp[0] != '\0') unlink(gInterruptedTemp);
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void removeOnInterrupt(const std::string& path) {
  if (path.size() >= sizeof gInterruptedTemp) return;
  std::memcpy(gInterruptedTemp, path.c_str(), path.size() + 1);
  signal(SIGINT, removeTempAndExit);
  signal(SIGTERM, removeTempAndExit);
  signal(SIGHUP, removeTempAndExit);
  // A file-size limit must show as a failed write, not kill the program
  // with the temporary file left behind.
  signal(SIGXFSZ, SIG_IGN);
}

void keepOnInterrupt() {
  gInterruptedTemp[0] = '\0';
}

}  // namespace fs
}  // namespace movra
