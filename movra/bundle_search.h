// Finding the bundle file of an external from what the user typed.
#pragma once

#include <string>
#include <vector>

namespace movra {

// Folders searched for CLASS.mxo, in order: the given ones (--path), then
// ../bundles beside the running program (the build tree's layout), then the
// installed bundles folder beside it (../lib/movra from bin/); each folder
// once, however many of these name it.
std::vector<std::string> bundleFolders(const std::vector<std::string>& userFolders);

// classOrPath is a class name ("<name>~") or the path of a bundle (anything
// with a '/' in it, or ending in ".mxo" and present as written). Returns the
// bundle's path, or an empty string with *error set.
std::string findBundle(const std::string& classOrPath, const std::vector<std::string>& folders,
                       std::string* error);

}  // namespace movra
