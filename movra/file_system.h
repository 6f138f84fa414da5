// What movra asks of the operating system's files: kinds, its own folder,
// resolved folders, temporary files moved into place, and removing a
// temporary file when the program is interrupted. One implementation per
// system (file_system_posix.cpp, file_system_windows.cpp), chosen by the
// build. Paths are UTF-8; failures leave errno set.
#pragma once

#include <string>

namespace movra {
namespace fs {

// What ends a folder's name in a path.
#ifdef _WIN32
constexpr char kFolderSeparators[] = "/\\";
#else
constexpr char kFolderSeparators[] = "/";
#endif

enum class Kind { Missing, Folder, Other };
Kind kindOf(const std::string& path);

// The folder of the running program, or empty when it cannot be told.
std::string executableFolder();
// The folder's resolved path where it exists, otherwise the name as given.
std::string realFolder(const std::string& folder);
// The longest file name the folder takes, or 0 when it does not say.
long nameMax(const std::string& folder);

// Opens an existing file for binary reading. Returns the descriptor, or -1.
// (libsndfile's sf_open reads a Windows path in the ANSI code page, so movra
// opens files itself and hands libsndfile the descriptor.)
int openForReading(const std::string& path);
// Creates a new file from `path`, whose last six characters are XXXXXX and
// are replaced, open for binary reading and writing with the permissions a
// new file gets. Returns the descriptor, or -1.
int createTemporary(std::string& path);
// Writes the file's data through to the disk; 0 on success.
int syncFile(int fd);
int closeFile(int fd);
int removeFile(const std::string& path);
// Moves `from` to `to`, replacing a file there; 0 on success.
int replaceFile(const std::string& from, const std::string& to);

// Until unwatched, an interrupting signal (or the console's close) removes
// `path` before the program ends; a file-size limit shows as a failed write.
void removeOnInterrupt(const std::string& path);
void keepOnInterrupt();

}  // namespace fs
}  // namespace movra
