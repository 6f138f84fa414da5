// Running Pure Data in batch mode on a test patch, running the movra
// command, and reading and writing the 32-bit float files they exchange.
#pragma once

#include <string>
#include <vector>

#include "tests/support/audio_file.h"
#include "tests/support/shell_command.h"

namespace pdtest {

using testsupport::Audio;
using testsupport::CommandResult;
using testsupport::readAudio;
using testsupport::runCommand;
using testsupport::runProgram;
using testsupport::shellQuoted;
using testsupport::writeFloatWav;

// A fresh, empty folder under the tests' work folder for one test's files.
std::string freshDir(const std::string& name);

// Runs `pd -nogui -nosound -batch` on a patch, with the externals' folder
// (and the test voices') on its path and the message "pdtest symbol DIR" sent after the patch is
// open. Stops it after 45 seconds at the latest.
CommandResult runPdBatch(const std::string& patch, const std::string& dir);
// The same for a patch anywhere, given by its path; the test externals'
// folder is on the path too.
CommandResult runPdPatch(const std::string& path, const std::string& dir);

// runPdBatch on pd with the allocation-refusing shim preloaded, which
// refuses what `refusals` names (its MOVRA_REFUSE: "BYTES:TIMES,...").
CommandResult runPdBatchRefusing(const std::string& patch, const std::string& dir,
                                 const std::string& refusals);

// Console lines that report a problem: anything mentioning an error, a
// failure, or an object that could not be created.
std::vector<std::string> problemLines(const std::string& console);

// How many console lines are exactly `line`.
int countLines(const std::string& console, const std::string& line);

}  // namespace pdtest
