// lv2bench, host software nobody here wrote, instantiates and runs every
// plugin of the bundle at odd and large block sizes (a smoke test: it
// checks nothing but that each run completes).
#include <gtest/gtest.h>

#include <string>

#include "bridges/lv2/control_ports.h"
#include "tests/lv2/run_command.h"

namespace {

TEST(Lv2Bench, RunsEveryPluginAtBlockSizes1And64And4097) {
  const std::string bench = findProgram("lv2bench");
  ASSERT_FALSE(bench.empty()) << "lv2bench not found (lilv-utils)";
  for (const char* id : {"selvan", "korvid", "selvan-cv", "korvid-cv"}) {
    const std::string uri = std::string(movra_lv2::kUriBase) + id;
    for (int block : {1, 64, 4097}) {
      const CommandResult r =
          runCommand("LV2_PATH='" + std::string(MOVRA_LV2_DIR) + "' '" + bench + "' -b " +
                     std::to_string(block) + " -n 20000 '" + uri + "'");
      EXPECT_EQ(r.status, 0) << uri << " block " << block << "\n" << r.output;
      // lv2bench prints "<seconds> <uri>" for a plugin it ran, nothing for
      // one it could not.
      EXPECT_NE(r.output.find(" " + uri), std::string::npos) << uri << " block " << block << "\n"
                                                             << r.output;
    }
  }
}

}  // namespace
