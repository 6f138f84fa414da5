#include <windows.h>

#include "host/embedded/shared_object.h"
#include "host/windows_text.h"

namespace movra {
namespace host {
namespace detail {

FileKind fileKind(const std::string& path) {
  if (path.empty()) return FileKind::Missing;
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::File;
}

void* openSharedObject(const std::string& path, std::string* why) {
  // The full path: a name without a folder would be looked for on the DLL
  // search path, and the bundle's own folder is searched for the DLLs it
  // needs (LOAD_WITH_ALTERED_SEARCH_PATH takes only a full path).
  const std::wstring wide = widen(path);
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n);
    n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  full.resize(n < full.size() ? n : 0);
  if (full.empty()) full = wide;
  // No dialog box for a file that is not a DLL or lacks one it needs.
  DWORD previousMode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
  HMODULE module = LoadLibraryExW(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD error = GetLastError();
  SetThreadErrorMode(previousMode, nullptr);
  if (!module) *why = systemMessage(error);
  return reinterpret_cast<void*>(module);
}

void* ownSymbol(void* object, const char* name) {
  // GetProcAddress looks at the DLL's own export table only.
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(object), name));
}

void closeSharedObject(void* object) {
  FreeLibrary(static_cast<HMODULE>(object));
}

}  // namespace detail
}  // namespace host
}  // namespace movra
