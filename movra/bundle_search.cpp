/*
 * Builds the list of folders that may hold bundles and looks up one bundle by class name or path.
 * The list from bundleFolders goes to findBundle, which returns the first match, so an earlier
 * folder hides a bundle of the same name in a later one. A failed lookup gives an empty string and
 * a message through error.
 */
#include "movra/bundle_search.h"

#include <algorithm>

#include "movra/file_system.h"

namespace movra {
namespace {

bool exists(const std::string& path) {
  return fs::kindOf(path) != fs::Kind::Missing;
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::vector<std::string> bundleFolders(const std::vector<std::string>& userFolders) {
  std::vector<std::string> candidates = userFolders;
  // Found from the program's own place, so that a build tree and an
  // installed prefix both work wherever they are moved to.
  const std::string exeFolder = fs::executableFolder();
  // Without a known program folder only the user's folders are searched.
  if (!exeFolder.empty()) {
    candidates.push_back(fs::realFolder(exeFolder + "/../bundles"));
    candidates.push_back(fs::realFolder(exeFolder + "/" MOVRA_INSTALLED_BUNDLES));
  }
  // A folder named twice is searched, and listed in errors, once: under its
  // first spelling.
  std::vector<std::string> folders, seen;
  for (const std::string& folder : candidates) {
    const std::string real = fs::realFolder(folder);
    if (std::find(seen.begin(), seen.end(), real) != seen.end()) continue;
    seen.push_back(real);
    folders.push_back(folder);
  }
  return folders;
}

std::string findBundle(const std::string& classOrPath, const std::vector<std::string>& folders,
                       std::string* error) {
  if (classOrPath.empty()) {
    *error = "no class name given";
    return {};
  }
  // A bare "x~.mxo" is a path only when it exists as written, in the current folder; otherwise it
  // is still searched for by name below. Anything with a separator is taken as a path and not
  // searched for.
  const bool looksLikePath =
      classOrPath.find_first_of(fs::kFolderSeparators) != std::string::npos ||
      (endsWith(classOrPath, ".mxo") && exists(classOrPath));
  if (looksLikePath) {
    if (exists(classOrPath)) return classOrPath;
    *error = "bundle '" + classOrPath + "' does not exist";
    return {};
  }
  const std::string fileName = endsWith(classOrPath, ".mxo") ? classOrPath : classOrPath + ".mxo";
  for (const std::string& folder : folders) {
    const std::string candidate = folder + "/" + fileName;
    if (exists(candidate)) return candidate;
  }
  *error = "class '" + classOrPath + "' not found: no " + fileName + " in";
  for (std::size_t i = 0; i < folders.size(); ++i) *error += (i ? ", " : " ") + folders[i];
  if (folders.empty()) *error += " any folder (give one with --path)";
  return {};
}

}  // namespace movra
