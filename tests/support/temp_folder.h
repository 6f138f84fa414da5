// A new, empty folder in the system's temporary folder, for a test's files.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace testsupport {

// <temp>/<prefix><random number>, created; empty when none could be made.
inline std::filesystem::path newTempFolder(const std::string& prefix) {
  std::random_device random;
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  for (int attempt = 0; attempt < 100 && !error; ++attempt) {
    const std::filesystem::path dir = temp / (prefix + std::to_string(random()));
    if (std::filesystem::create_directory(dir, error)) return dir;
  }
  return {};
}

}  // namespace testsupport
