// Writes the golden table: every case rendered through the embedded host and
// hashed. Run on a build whose output is trusted, then review the diff:
//   build/bin/write_golden_table tests/golden/golden_table.txt
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/golden/golden_cases.h"
#include "tests/golden/golden_render.h"
#include "tests/support/sha256.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s TABLE_FILE\n", argv[0]);
    return 2;
  }
  std::ofstream table(argv[1]);
  table << "# The golden renders: case name, sample count, SHA-256 of the samples as\n"
           "# little-endian IEEE single-precision bytes. Every architecture must give\n"
           "# these. Written by write_golden_table (see docs/platforms.md).\n";
  for (const golden::Case& c : golden::cases()) {
    std::string error;
    const std::vector<float> samples = golden::render(c, &error);
    if (samples.empty()) {
      std::fprintf(stderr, "%s: %s\n", c.name.c_str(), error.c_str());
      return 1;
    }
    table << c.name << ' ' << samples.size() << ' ' << sampleDigest(samples) << '\n';
  }
  return table.good() ? 0 : 1;
}
