/*
 * Carries out movra's file operations through Win32 and the Microsoft C runtime. UTF-8 paths go
 * through widen before a system call, and paths the system reports come back through narrow. The
 * runtime's own calls set errno, while replaceFile uses errnoOf to translate what MoveFileExW
 * leaves in GetLastError. One static buffer holds the temporary name being watched:
 * removeOnInterrupt fills it, keepOnInterrupt empties it, and the signal and console handlers read
 * it.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <csignal>
#include <cwchar>

#include "host/windows_text.h"
#include "movra/file_system.h"

namespace movra {
namespace fs {
namespace {

// Folds Win32 codes into the errno values callers read; a code not listed here becomes EIO.
int errnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    default:
      return EIO;
  }
}

// "\\?\C:\..." as GetFinalPathNameByHandle gives it, without the prefix.
std::wstring withoutLongPrefix(std::wstring path) {
  // The UNC form must be tested first, since the shorter prefix matches it too:
  // \\?\UNC\server\share becomes \\server\share, and \\?\C:\a becomes C:\a.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

}  // namespace

Kind kindOf(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Kind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::Other;
}

std::string executableFolder() {
  std::wstring exe(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0) return {};
    // A result that fills the whole buffer means the path was cut short, so only a smaller count
    // is accepted; otherwise the buffer doubles, 260 to 520 and so on.
    if (n < exe.size()) {
      exe.resize(n);
      break;
    }
    exe.resize(exe.size() * 2);
  }
  const std::size_t slash = exe.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::string() : narrow(exe.substr(0, slash));
}

std::string realFolder(const std::string& folder) {
  // Access 0 is enough to ask for the name, and FILE_FLAG_BACKUP_SEMANTICS is required for
  // CreateFileW to open a folder at all.
  HANDLE handle =
      CreateFileW(widen(folder).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return folder;
  std::wstring real(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, real.data(), static_cast<DWORD>(real.size()), 0);
  // When the buffer is too small, the call returns the size it needs instead of the length
  // written, so a second call with that much room follows. If that fails too, the name is returned
  // as given.
  if (n >= real.size()) {
    real.resize(n + 1);
    n = GetFinalPathNameByHandleW(handle, real.data(), static_cast<DWORD>(real.size()), 0);
  }
  CloseHandle(handle);
  if (n == 0 || n >= real.size()) return folder;
  real.resize(n);
  return narrow(withoutLongPrefix(real));
}

long nameMax(const std::string& folder) {
  wchar_t volume[MAX_PATH + 1];
  DWORD longest = 0;
  if (!GetVolumePathNameW(widen(folder).c_str(), volume, MAX_PATH + 1) ||
      !GetVolumeInformationW(volume, nullptr, 0, nullptr, &longest, nullptr, nullptr, 0))
    return 0;
  return static_cast<long>(longest);
}

int openForReading(const std::string& path) {
  return _wopen(widen(path).c_str(), _O_RDONLY | _O_BINARY);
}

int createTemporary(std::string& path) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // The path must have at least six characters, or this unsigned subtraction wraps around.
  const std::size_t at = path.size() - 6;
  unsigned long long seed = GetTickCount64() ^ (GetCurrentProcessId() * 0x9E3779B97F4A7C15ULL);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Each attempt steps the seed, with overflow wrapping as unsigned arithmetic does, then takes
    // six base-36 digits from it, lowest first: digit 0 gives 'a', 26 gives '0'.
    unsigned long long bits = seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    for (std::size_t i = 0; i < 6; ++i, bits /= 36) path[at + i] = kLetters[bits % 36];
    const int fd =
        _wopen(widen(path).c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY, _S_IREAD | _S_IWRITE);
    // _O_EXCL makes an existing name fail with EEXIST, the one error worth another name; other
    // errors go back at once with errno as set.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

int syncFile(int fd) {
  return _commit(fd);
}

int closeFile(int fd) {
  return _close(fd);
}

int removeFile(const std::string& path) {
  return _wunlink(widen(path).c_str());
}

int replaceFile(const std::string& from, const std::string& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, which errnoOf reports as EXDEV.
  // Close the descriptor first: a file the runtime holds open cannot be moved.
  if (MoveFileExW(widen(from).c_str(), widen(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  errno = errnoOf(GetLastError());
  return -1;
}

namespace {

// The temporary file being written, removed if the program is interrupted.
wchar_t gInterruptedTemp[4096];

void removeTemp() {
  if (gInterruptedTemp[0] != L'\0') DeleteFileW(gInterruptedTemp);
}

extern "C" void removeTempAndExit(int sig) {
  removeTemp();
  // With the default action restored, raising the signal again ends the program instead of
  // re-entering this handler.
  signal(sig, SIG_DFL);
  raise(sig);
}

// Ctrl+C, Ctrl+Break and the console's close run here on a thread of their
// own; the default handler then ends the program.
BOOL WINAPI removeTempOnConsoleEvent(DWORD) {
  removeTemp();
  return FALSE;
}

}  // namespace

void removeOnInterrupt(const std::string& path) {
  const std::wstring wide = widen(path);
  // At most 4095 wide characters fit beside the terminator; a longer name is left unwatched. The
  // name is copied before the handlers are set, so they find it complete.
  if (wide.size() >= sizeof gInterruptedTemp / sizeof gInterruptedTemp[0]) return;
  std::wmemcpy(gInterruptedTemp, wide.c_str(), wide.size() + 1);
  signal(SIGINT, removeTempAndExit);
  signal(SIGTERM, removeTempAndExit);
  SetConsoleCtrlHandler(removeTempOnConsoleEvent, TRUE);
}

void keepOnInterrupt() {
  // The handlers stay installed; an empty first character is what tells removeTemp to do nothing.
  gInterruptedTemp[0] = L'\0';
}

}  // namespace fs
}  // namespace movra
