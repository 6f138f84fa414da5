/*
 * Implements bundle file checks, opening, symbol lookup and closing over stat and the dl
 * functions; the handle from dlopen is what the later calls take.
 */
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include "host/embedded/shared_object.h"

namespace movra {
namespace host {
namespace detail {

FileKind fileKind(const std::string& path) {
  struct stat st;
  // Any stat failure counts as missing, a denied folder included.
  if (path.empty() || stat(path.c_str(), &st) != 0) return FileKind::Missing;
  return S_ISDIR(st.st_mode) ? FileKind::Folder : FileKind::File;
}

void* openSharedObject(const std::string& path, std::string* why) {
  // Without a slash dlopen would search the library path instead.
  const std::string openPath = path.find('/') == std::string::npos ? "./" + path : path;
  // Drops any stale message, so the one read below belongs to this dlopen.
  dlerror();
  void* object = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!object) {
    const char* reason = dlerror();
    *why = reason ? reason : "unknown reason";
  }
  return object;
}

void* ownSymbol(void* object, const char* name) {
  void* symbol = dlsym(object, name);
  if (!symbol) return nullptr;
  link_map* own = nullptr;
  if (dlinfo(object, RTLD_DI_LINKMAP, &own) != 0) return nullptr;
  Dl_info info;
  link_map* where = nullptr;
  if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&where), RTLD_DL_LINKMAP)) return nullptr;
  // dlsym also searches the object's dependencies, so a main found in one of them has a different
  // link map and is rejected.
  return where == own ? symbol : nullptr;
}

void closeSharedObject(void* object) {
  dlclose(object);
}

}  // namespace detail
}  // namespace host
}  // namespace movra
