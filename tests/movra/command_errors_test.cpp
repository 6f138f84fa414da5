// Every bad input of movra render: one message on standard error that names
// the fault, status 2 (1 for a failure while writing), and no output file
// left behind; an existing output file survives untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/movra/command_runner.h"

namespace {

// The message is looked for as a substring, starting at the last "movra: error: " prefix, so an
// entry gives only the words that set its fault apart and leaves the prefix out.
struct ErrorCase {
  const char* what;
  std::vector<std::string> args;  // after "render", before "-o FILE"; "DIR/" means the test folder
  const char* message;            // part of the one error line
  int status;
};

// Arguments that render selvan~ for a short time, for cases that change one thing.
std::vector<std::string> selvan(std::vector<std::string> more) {
  // The length is already set here. A case about --seconds or --samples spells out its own list
  // instead, because a second length option would add a fault of its own ("exactly one of
  // --seconds and --samples").
  std::vector<std::string> a = {"selvan~", "--samples", "100"};
  a.insert(a.end(), more.begin(), more.end());
  return a;
}

// Several entries sit just past a limit. Inlets count from 0, so 11 is the first number beyond the
// 11 that selvan~ has. 158760001 samples is one more than 3600 s at 44100 Hz (3600 * 44100 =
// 158760000), and 0.00001 s at that rate is 0.441 of a sample. A new entry should have one fault
// only, or the message may name the other one.
const std::vector<ErrorCase>& errorCases() {
  // Built on the first call and kept for the whole run, so the reference handed out stays valid
  // while the test walks the table twice.
  static const std::vector<ErrorCase> cases = {
      {"unknown class", {"nosuch~", "--samples", "10"}, "class 'nosuch~' not found", 2},
      {"missing bundle path", {"DIR/gone.mxo", "--samples", "10"}, "does not exist", 2},
      {"not a bundle", {"DIR/text.mxo", "--samples", "10"}, "not a bundle", 2},
      {"bundle without main", {MOVRA_NO_MAIN_BUNDLE, "--samples", "10"}, "has no main", 2},
      {"inlet beyond the last", selvan({"--in", "11=1"}), "selvan~ has 11 signal inlets", 2},
      {"inlet given twice", selvan({"--in", "3=1", "--in", "3=2"}), "inlet 3 twice", 2},
      {"not INLET=SOURCE", selvan({"--in", "3"}), "is not INLET=SOURCE", 2},
      {"unparsable number", selvan({"--in", "3=0.5x"}), "'0.5x' is not a number", 2},
      {"unparsable breakpoint", selvan({"--in", "3=0:1,1:y"}), "value 'y' is not a number", 2},
      {"times out of order", selvan({"--in", "3=1:0,0.5:1"}), "comes before the time", 2},
      {"empty source", selvan({"--in", "3="}), "empty source", 2},
      {"empty breakpoint list", selvan({"--in", "3=,"}), "empty breakpoint", 2},
      {"zero rate", selvan({"--rate", "0"}), "--rate '0' is not a whole number from 1 to 192000",
       2},
      {"negative rate", selvan({"--rate", "-44100"}), "--rate '-44100'", 2},
      {"absurd rate", selvan({"--rate", "10000000"}), "--rate '10000000'", 2},
      {"fractional rate", selvan({"--rate", "44100.5"}), "--rate '44100.5'", 2},
      {"zero block", selvan({"--block", "0"}), "--block '0' is not a whole number from 1 to 16384",
       2},
      {"absurd block", selvan({"--block", "100000"}), "--block '100000'", 2},
      {"zero seconds",
       {"selvan~", "--seconds", "0"},
       "--seconds '0' is not a number more than 0",
       2},
      {"negative seconds", {"selvan~", "--seconds", "-1"}, "--seconds '-1'", 2},
      {"absurd seconds", {"selvan~", "--seconds", "3601"}, "at most 3600", 2},
      {"seconds not a number", {"selvan~", "--seconds", "nan"}, "--seconds 'nan'", 2},
      {"below one sample", {"selvan~", "--seconds", "0.00001"}, "less than one sample", 2},
      {"zero samples", {"selvan~", "--samples", "0"}, "--samples '0' is not a whole number", 2},
      {"absurd samples", {"selvan~", "--samples", "158760001"}, "from 1 to 158760000", 2},
      {"no length", {"selvan~"}, "exactly one of --seconds and --samples", 2},
      {"two lengths", {"selvan~", "--seconds", "1", "--samples", "5"}, "exactly one of", 2},
      {"missing input file", selvan({"--in", "3=@DIR/none.wav"}), "cannot read audio file", 2},
      {"unreadable input file", selvan({"--in", "3=@DIR/text.mxo"}), "cannot read audio file", 2},
      {"two-channel input file", selvan({"--in", "3=@DIR/stereo.wav"}), "has 2 channels", 2},
      {"input rate mismatch", selvan({"--in", "3=@DIR/48k.wav"}),
       "is at 48000 Hz, the render at 44100 Hz", 2},
      {"unknown option", selvan({"--loud"}), "--loud", 2},
      {"unknown sample format", selvan({"--format", "pcm12"}), "unknown sample format 'pcm12'", 2},
      {"format the container refuses", selvan({"--format", "vorbis"}),
       "cannot be written to a .wav", 2},
  };
  return cases;
}

// Prepares the folder: the files the cases read, and an existing output.
void populate(const TempFolder& dir, bool withOutput) {
  // Plain text under a bundle's extension. It serves as the file that is not a bundle and also as
  // the input that is not audio.
  writeText(dir / "text.mxo", "not a shared object\n");
  // 20 interleaved values in 2 channels make 10 frames. The rate equals the render's 44100 Hz, so
  // the channel count is the only thing wrong with this file.
  writeFloatWav(dir / "stereo.wav", std::vector<float>(20, 0.5f), 44100, 2);
  writeFloatWav(dir / "48k.wav", std::vector<float>(10, 0.5f), 48000);
  // The old output is text and not audio, so a single byte written over it shows when it is read
  // back.
  if (withOutput) writeText(dir / "out.wav", "the previous render\n");
}

// Works on its own copy of the arguments, so the shared table keeps its DIR/ marks for the next
// folder. Only the three letters are replaced and the slash stays: "3=@DIR/none.wav" becomes
// "3=@", the folder's path and "/none.wav". The mark may stand anywhere in an argument, not just
// at its start.
std::vector<std::string> withFolder(std::vector<std::string> args, const TempFolder& dir) {
  for (std::string& a : args)
    for (size_t p; (p = a.find("DIR/")) != std::string::npos;) a.replace(p, 3, dir.path());
  return args;
}

// Counts newline characters, so text that lacks its final newline gives one less than the lines a
// reader would see. A result of 1 for an error message therefore also shows that the line was
// ended.
size_t lineCount(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

// The names populate() writes, in sorted order because TempFolder::entries() returns them sorted
// and the two lists are compared element by element. A file added to populate() has to be added
// here too.
const std::vector<std::string> kInputs = {"48k.wav", "stereo.wav", "text.mxo"};

TEST(MovraErrors, EachBadInputIsNamedAndLeavesNoFile) {
  // The whole table runs twice, first with no output file and then with one in place, since a
  // refused render must neither create the file nor touch it.
  for (const bool existing : {false, true}) {
    for (const ErrorCase& c : errorCases()) {
      // A new folder for each case, so that a file left by one case cannot show up in the listing
      // of the next.
      TempFolder dir;
      populate(dir, existing);
      std::vector<std::string> args = withFolder(c.args, dir);
      args.insert(args.begin(), "render");
      // The output path is valid in each of these cases, so the error has to come from the case's
      // own arguments.
      args.insert(args.end(), {"-o", dir / "out.wav"});
      const CommandResult r = runMovra(args);
      const std::string label = std::string(c.what) + (existing ? " (existing output)" : "");
      EXPECT_EQ(r.status, c.status) << label << ": " << r.err;
      // The error is the last line; a line the external posted at load
      // may come before it.
      const size_t last = r.err.rfind("movra: error: ");
      // This check has to stop the test when the prefix is missing, because substr() below throws
      // for a start position of npos.
      ASSERT_NE(last, std::string::npos) << label << ": " << r.err;
      // The search starts at the error prefix, so the same words in an earlier posted line do not
      // count.
      EXPECT_NE(r.err.find(c.message, last), std::string::npos) << label << ": " << r.err;
      // From the prefix to the end of the text there must be exactly one newline: a second line
      // after the error, such as a usage hint, fails here.
      EXPECT_EQ(lineCount(r.err.substr(last)), 1u) << label << ": " << r.err;
      // The summary of a render goes to standard output, so any text here would mean that a
      // refused render reported a result.
      EXPECT_EQ(r.out, "") << label;
      std::vector<std::string> expected = kInputs;
      if (existing) {
        // Appended and sorted again to match entries(): 48k.wav, out.wav, stereo.wav, text.mxo.
        expected.push_back("out.wav");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(readText(dir / "out.wav"), "the previous render\n") << label;
      }
      // Comparing the full listing also catches a partial or temporary file under a name the test
      // does not know.
      EXPECT_EQ(dir.entries(), expected) << label;
    }
  }
}

TEST(MovraErrors, ABundleThatRegistersNoClassShowsWhatItPosted) {
  // The bundle's own line says why; it comes before movra's error line.
  TempFolder dir;
  // Both commands load the bundle, so both must show the posted line and then the error. They can
  // share one folder because neither may leave a file in it.
  const std::vector<std::vector<std::string>> commands = {
      {"info", MOVRA_NO_CLASS_BUNDLE},
      {"render", MOVRA_NO_CLASS_BUNDLE, "--samples", "10", "-o", dir / "out.wav"}};
  for (const auto& args : commands) {
    const CommandResult r = runMovra(args);
    EXPECT_EQ(r.status, 2) << args[0] << ": " << r.err;
    // The search text ends in a newline, so the posted text must be a complete line and not run
    // into the error that follows.
    const size_t posted =
        r.err.find("[no_class~] no_class~: class not registered: out of memory\n");
    const size_t error = r.err.find("movra: error: bundle '" + std::string(MOVRA_NO_CLASS_BUNDLE) +
                                    "' registered no class when loaded");
    EXPECT_NE(posted, std::string::npos) << args[0] << ": " << r.err;
    EXPECT_NE(error, std::string::npos) << args[0] << ": " << r.err;
    EXPECT_LT(posted, error) << args[0] << ": " << r.err;
    EXPECT_EQ(r.out, "") << args[0];
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{});
}

TEST(MovraErrors, OutputThatCannotBeNamedOrPlaced) {
  struct OutputCase {
    const char* output;  // relative to the test folder
    const char* message;
  };
  const OutputCase cases[] = {
      {"out", "has no extension"},
      {"out.xyz", "no audio format is known for the extension '.xyz'"},
      {"missing/out.wav", "folder"},
      {"sub.wav", "is a folder"},
      {"out.opus", "cannot write"},  // Opus takes no 44100 Hz
  };
  for (const OutputCase& c : cases) {
    TempFolder dir;
    std::filesystem::create_directory(std::filesystem::u8path(dir / "sub.wav"));
    const CommandResult r =
        runMovra({"render", "selvan~", "--samples", "10", "-o", dir / c.output});
    EXPECT_EQ(r.status, 2) << c.output << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.output << ": " << r.err;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"sub.wav"}) << c.output;
    std::filesystem::remove(std::filesystem::u8path(dir / "sub.wav"));
  }
}

TEST(MovraErrors, ALengthBeyondTheContainersSizeFieldsIsRefusedBeforeRendering) {
  // 691200000 samples of 8 bytes: 5.5 GB, more than the 32-bit sizes of a
  // WAV or AIFF header count; written anyway, a reader would see 13 minutes.
  for (const char* output : {"out.wav", "out.aiff"}) {
    TempFolder dir;
    const CommandResult r = runMovra({"render", "selvan~", "--rate", "192000", "--seconds", "3600",
                                      "--format", "double", "-o", dir / output});
    EXPECT_EQ(r.status, 2) << output << ": " << r.err;
    EXPECT_NE(r.err.find("movra: error: 691200000 samples of 8 bytes do not fit a ." +
                         std::string(std::strchr(output, '.') + 1) +
                         " file, which holds at most 4 GiB of them"),
              std::string::npos)
        << output << ": " << r.err;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{}) << output;
  }
}

// Windows has no file-size limit to make a write fail part way.
#ifndef _WIN32
TEST(MovraErrors, AFailedWriteIsStatusOneAndKeepsTheOldFile) {
  // A file-size limit makes the write fail part way, as a full disk does.
  TempFolder dir;
  writeText(dir / "out.wav", "the previous render\n");
  const CommandResult r = runMovra({"render", "selvan~", "--seconds", "2", "--in", "0=440", "--in",
                                    "1=1", "--in", "3=1", "--in", "4=1", "-o", dir / "out.wav"},
                                   64 * 1024);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("movra: error: writing '" + (dir / "out.wav") + "' failed"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(readText(dir / "out.wav"), "the previous render\n");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.wav"});
}
#endif

// Windows has no device that refuses every write.
#ifndef _WIN32
TEST(MovraErrors, StandardOutputThatCannotBeWrittenIsStatusOne) {
  // /dev/full refuses every write, as a full disk does: the printed result
  // is lost, so the command must not report success.
  TempFolder dir;
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"info", {"info", "korvid~"}},
      {"render summary", {"render", "selvan~", "--samples", "10", "-o", dir / "out.wav"}},
      {"help", {"render", "--help"}},
      {"version", {"--version"}},
  };
  for (const auto& c : cases) {
    const CommandResult r = runMovra(c.args, 0, "/dev/full");
    EXPECT_EQ(r.status, 1) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find("movra: error: cannot write the standard output: No space left on device"),
              std::string::npos)
        << c.what << ": " << r.err;
  }
  // The render itself is complete; only its summary line is lost.
  EXPECT_EQ(readSamples(dir / "out.wav").size(), 10u);
}
#endif

TEST(MovraErrors, CommandLineMistakesAreStatusTwo) {
  const struct {
    std::vector<std::string> args;
    const char* message;  // part of the error line
  } cases[] = {
      {{}, "a command is required: info or render"},
      {{"play", "selvan~"}, "unknown command 'play': the commands are info and render"},
      {{"Render", "selvan~"}, "unknown command 'Render'"},
      {{"-x"}, "unknown option '-x'"},
      {{"info"}, "CLASS is required"},
      {{"render", "selvan~", "--samples", "10"}, "--output is required"},
      // A mistyped option is named, not the option it left missing.
      {{"render", "selvan~", "--sample", "10"},
       "The following arguments were not expected: 10 --sample"},
      {{"render", "-x"}, "The following argument was not expected: -x"},
      {{"info", "--verbose"}, "The following argument was not expected: --verbose"},
  };
  for (const auto& c : cases) {
    const CommandResult r = runMovra(c.args);
    EXPECT_EQ(r.status, 2) << r.err;
    // Searching backwards from position 0 can match only at the very start, so the error must be
    // the first thing printed. No bundle has been loaded that could post a line before it.
    EXPECT_EQ(r.err.rfind("movra: error: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  const CommandResult help = runMovra({"render", "--help"});
  EXPECT_EQ(help.status, 0);
  // The help text must state the same limits that the error messages give, so a limit that changes
  // has to change in both.
  for (const char* part : {"1 to 192000", "1 to 16384", "at most 3600", "T:V,T:V", "@FILE"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

// The project's one version, alone on its line, before any command.
TEST(MovraErrors, VersionIsTheProjectsAndNeedsNoCommand) {
  const CommandResult r = runMovra({"--version"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("movra ") + MOVRA_PROJECT_VERSION + "\n");
  EXPECT_EQ(r.err, "");
}

// The folders an unknown class was looked for in, each named once, whether or
// not --path names the build's bundles folder (also the one beside the program).
TEST(MovraErrors, AnUnknownClassListsEachFolderOnce) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", "nosuch~"},
        std::vector<std::string>{"info", "nosuch~", "--path", MOVRA_BUNDLES}}) {
    const CommandResult r = runMovra(args);
    EXPECT_EQ(r.status, 2);
    const std::string lead = "no nosuch~.mxo in ";
    const std::size_t at = r.err.find(lead);
    ASSERT_NE(at, std::string::npos) << r.err;
    std::string list = r.err.substr(at + lead.size());
    list = list.substr(0, list.find('\n'));
    std::vector<std::string> real;
    for (std::size_t from = 0; from <= list.size();) {
      std::size_t end = list.find(", ", from);
      if (end == std::string::npos) end = list.size();
      const std::string folder = list.substr(from, end - from);
      std::error_code error;
      const std::filesystem::path canonical = std::filesystem::canonical(folder, error);
      const std::string resolved = error ? folder : canonical.string();
      EXPECT_EQ(std::count(real.begin(), real.end(), resolved), 0) << folder << " twice: " << list;
      real.push_back(resolved);
      from = end + 2;
    }
  }
}

}  // namespace
