// Renders a golden case through the embedded host, as a host runs a patch:
// the bundle loaded once, an instance created at the case's host rate, and
// its signal chain performed once per vector over the host's own vectors.
#pragma once

#include <string>
#include <vector>

#include "tests/golden/golden_cases.h"

namespace golden {

// The outlet's samples, or an empty vector with the reason in *error.
std::vector<float> render(const Case& c, std::string* error);

// The committed table: one line per case, "name samples sha256", and
// comment lines starting with '#'.
struct TableEntry {
  int samples = 0;
  std::string digest;
};
bool readTable(const std::string& path, std::vector<std::pair<std::string, TableEntry>>* rows,
               std::string* error);

}  // namespace golden
