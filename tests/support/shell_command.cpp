/*
 * Empties a test's work folder by deleting it with all its contents, then creating it again,
 * missing parents included.
 */
#include "tests/support/shell_command.h"

#include <filesystem>

namespace testsupport {

std::string freshDir(const std::string& root, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(root) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace testsupport
