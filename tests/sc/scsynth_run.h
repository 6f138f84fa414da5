// Runs scsynth in non-real-time mode on a score and reads back what it wrote;
// writes the mono 32-bit float files that scores load into buffers.
#pragma once

#include <string>
#include <vector>

#include "tests/support/audio_file.h"
#include "tests/support/shell_command.h"

namespace sctest {

using testsupport::Audio;
using testsupport::CommandResult;
using testsupport::readAudio;
using testsupport::runCommand;
using testsupport::shellQuoted;
using testsupport::writeFloatWav;

// A fresh, empty folder under the test's work folder.
std::string freshDir(const std::string& name);

struct Render {
  int rate = 44100;
  int blockSize = 64;
  int channels = 1;
  int realTimeMemoryKB = 0;  // scsynth -m; 0 keeps the server's default
};

struct RenderResult {
  CommandResult run;
  Audio audio;
};

// `scsynth -N score _ out.wav rate WAV float` with the system plug-ins and
// the project's plug-in folder and the test voices' on -U. Empty program paths fail the render.
RenderResult renderScore(const std::string& scorePath, const std::string& dir, const Render& r);

// Where the programs and plug-ins are, as found when configuring.
std::string scsynthProgram();
std::string systemPluginDir();
std::string projectPluginDir();

}  // namespace sctest
