/*
 * Renders a score with scsynth in non-real-time mode: builds a quoted shell command from the
 * configured paths, runs it and loads the resulting WAV file.
 */
#include "tests/sc/scsynth_run.h"

#include <sstream>

namespace sctest {

std::string scsynthProgram() {
  return SCSYNTH_EXECUTABLE;
}
std::string systemPluginDir() {
  return SC_SYSTEM_PLUGIN_DIR;
}
std::string projectPluginDir() {
  return MOVRA_SC_DIR;
}

std::string freshDir(const std::string& name) {
  return testsupport::freshDir(SC_WORK_DIR, name);
}

RenderResult renderScore(const std::string& scorePath, const std::string& dir, const Render& r) {
  RenderResult result;
  if (scsynthProgram().empty() || systemPluginDir().empty()) {
    result.run.output = "scsynth or its plug-in folder was not found when configuring";
    return result;
  }
  const std::string out = dir + "/out.wav";
  std::ostringstream cmd;
  // The `_` stands for no input file. With `-D 0` scsynth loads no synth definitions from disk, so
  // the score has to send those it uses.
  cmd << shellQuoted(scsynthProgram()) << " -N " << shellQuoted(scorePath) << " _ "
      << shellQuoted(out) << ' ' << r.rate << " WAV float -D 0 -o " << r.channels << " -i 0 -z "
      << r.blockSize;
  if (r.realTimeMemoryKB > 0) cmd << " -m " << r.realTimeMemoryKB;
  cmd << " -U "
      << shellQuoted(systemPluginDir() + ":" + projectPluginDir() + ":" + MOVRA_TEST_VOICE_SC_DIR);
  result.run = runCommand(cmd.str(), dir);
  // After a failed run the audio stays as default-constructed, so callers should check the status
  // first.
  if (result.run.status == 0) result.audio = readAudio(out);
  return result;
}

}  // namespace sctest
