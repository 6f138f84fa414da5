// The operating system's side of loading a bundle: the file's kind, opening
// it as a shared object with its symbols kept to itself, its own symbols.
// One implementation per system (shared_object_posix.cpp,
// shared_object_windows.cpp), chosen by the build. Paths are UTF-8.
#pragma once

#include <string>

namespace movra {
namespace host {
namespace detail {

// What ends a folder's name in a path.
#ifdef _WIN32
constexpr char kFolderSeparators[] = "/\\";
#else
constexpr char kFolderSeparators[] = "/";
#endif

enum class FileKind { Missing, Folder, File };
FileKind fileKind(const std::string& path);

// The loaded object, or null with the system's reason in *why.
void* openSharedObject(const std::string& path, std::string* why);
// The address of `name` where the object itself defines it (not one of the
// libraries it pulled in), or null.
void* ownSymbol(void* object, const char* name);
void closeSharedObject(void* object);

}  // namespace detail
}  // namespace host
}  // namespace movra
