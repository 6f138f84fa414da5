// The movra command under hostile input. Each bad invocation or bad file
// must end with one clear message on standard error and its exit status
// (2 bad input, 1 failure while running), never a crash, and must leave no
// file behind: the folder holds what it held before, and an output file that
// existed keeps its content.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/hostile/program_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Builds the very long arguments below; the space is reserved first, so the string does not grow
// step by step.
std::string repeat(const std::string& s, size_t times) {
  std::string r;
  r.reserve(s.size() * times);
  for (size_t i = 0; i < times; ++i) r += s;
  return r;
}

// Reads bytes unchanged, without newline translation. A file that cannot be opened gives an empty
// string, so a lost output file fails the content comparison and does not throw.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& bytes) {
  // The stream is a temporary that closes at the end of this statement, so the bytes are in the
  // file before the program under test starts. An existing file is replaced.
  std::ofstream(p, std::ios::binary) << bytes;
}

// Returns void because ASSERT_NE needs that; a failure here ends only this helper, not the calling
// SetUp.
void writeWav(const fs::path& p, int rate, int channels, int frames) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(p.u8string().c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // One value for each channel of each frame: 1000 stereo frames need 2000 floats, while
  // sf_writef_float below counts in frames.
  std::vector<float> samples(size_t(frames) * size_t(channels), 0.25f);
  sf_writef_float(f, samples.data(), frames);
  sf_close(f);
}

// A folder of bad files, fresh for each test.
class Hostile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::newTempFolder("movra-hostile-");
    ASSERT_FALSE(dir_.empty());
    writeWav(dir_ / "good.wav", 44100, 1, 1000);
    writeWav(dir_ / "stereo.wav", 44100, 2, 1000);
    writeWav(dir_ / "48k.wav", 48000, 1, 1000);
    // The damaged WAV files are prefixes of this good one, so they start like a real file and
    // differ only in where they stop.
    const std::string wav = readFile(dir_ / "good.wav");
    writeFile(dir_ / "cut_in_header.wav", wav.substr(0, 10));
    // The 1000 mono float frames alone take 4000 bytes, so half of the file keeps the whole header
    // and loses part of the data the header promises.
    writeFile(dir_ / "cut_in_data.wav", wav.substr(0, wav.size() / 2));
    writeFile(dir_ / "header_only.wav", wav.substr(0, 60));
    writeFile(dir_ / "text.mxo", "not a bundle\n");
    writeFile(dir_ / "empty.mxo", "");
    // The literal is split after \x7f because the E of ELF is a hex digit and would join the
    // escape. The length 8 keeps the final zero byte, at which a plain C string would end.
    writeFile(dir_ / "fake_elf.mxo", std::string("\x7f"
                                                 "ELF\x02\x01\x01\x00",
                                                 8) +
                                         repeat("junk", 64));
    // Folders named like files, so a check of the extension alone would take them for a bundle or
    // a sound file.
    fs::create_directory(dir_ / "folder.mxo");
    fs::create_directory(dir_ / "folder.wav");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().u8string());
    // Directory iteration has no defined order, so the names are sorted to let two listings be
    // compared directly. Folders are not entered.
    std::sort(names.begin(), names.end());
    return names;
  }

  // DIR in an argument stands for the fixture folder.
  std::vector<std::string> expand(std::vector<std::string> args) const {
    for (std::string& a : args) {
      // The marker may stand anywhere in an argument, not only at its start: in "3=@DIR/48k.wav"
      // just the three letters are replaced and the "3=@" before them stays.
      for (size_t at; (at = a.find("DIR")) != std::string::npos;) a.replace(at, 3, dir_.string());
    }
    return args;
  }

  fs::path dir_;
};

// One bad command line and how it must end. Both the message and the status are checked, so a case
// cannot pass by failing for some other reason.
struct BadCase {
  const char* what;
  std::vector<std::string> args;  // after "render" unless the case gives a command itself
  const char* message;            // part of the message on standard error
  int status;
  bool ownCommand = false;  // args hold the whole command line
};

// A command that would be valid by itself, so what extra adds is the only thing the program can
// object to. Cases about the length itself spell out their arguments instead.
std::vector<std::string> selvan(std::vector<std::string> extra) {
  std::vector<std::string> a = {"selvan~", "--samples", "100"};
  a.insert(a.end(), extra.begin(), extra.end());
  return a;
}

// The longest arguments tried: one argument may hold 128 KiB on Linux, a
// whole command line 32767 characters on Windows.
#ifdef _WIN32
constexpr size_t kLongArgument = 25000;
#else
// Stays below the limit by enough to leave room for what is put around it, such as "3=@", the
// fixture folder and ".wav".
constexpr size_t kLongArgument = 100000;
#endif
// A well-formed number, yet far beyond any float, so it has to be refused for its size and not for
// its spelling.
const std::string kLongDigits = repeat("1", kLongArgument);
const std::string kLongName = repeat("x", kLongArgument);

// Status 1 is expected only where the instance already exists and the failure comes from building
// or running its signal chain: no "dsp" bound, or an exception from the dsp or perform routine. A
// bundle that fails in main or during creation counts as bad input and gives 2, with render as
// well as with info.
std::vector<BadCase> badCases() {
  // Several values sit just past a limit. Selvan's 11 inlets are numbered 0 to 10, so 11 is the
  // first bad one. 1e39 is above the largest float, about 3.4e38. 158760000 samples are 3600
  // seconds at 44100 Hz, and the case asks for one more. At that rate 0.00001 seconds make 0.441
  // of a sample. The long breakpoint list has its only error at the very end, so the whole list
  // must be parsed to find it.
  return {
      // The class or bundle.
      {"unknown class", {"nosuch~", "--samples", "10"}, "class 'nosuch~' not found", 2},
      {"no class name", {"", "--samples", "10"}, "no class name", 2},
      {"missing bundle file", {"DIR/gone.mxo", "--samples", "10"}, "does not exist", 2},
      {"bundle path to a text file", {"DIR/text.mxo", "--samples", "10"}, "not a bundle", 2},
      {"bundle path to an empty file", {"DIR/empty.mxo", "--samples", "10"}, "not a bundle", 2},
      {"bundle path to a cut ELF file", {"DIR/fake_elf.mxo", "--samples", "10"}, "not a bundle", 2},
      {"bundle path to a folder", {"DIR/folder.mxo", "--samples", "10"}, "a directory", 2},
      {"bundle without main", {NO_ENTRY_BUNDLE, "--samples", "10"}, "has no main", 2},
      {"bundle whose creation gives no record",
       {NO_RECORD_BUNDLE, "--samples", "10"},
       "cannot create an instance of no_record~",
       2},
      {"bundle without a signal outlet",
       {NO_OUTLET_BUNDLE, "--samples", "10"},
       "no_outlet~ has no signal outlet",
       2},
      {"bundle that binds no dsp", {NO_DSP_BUNDLE, "--samples", "10"}, "binds no \"dsp\"", 1},
      {"bundle whose main throws",
       {MAIN_THROWS_BUNDLE, "--samples", "10"},
       "its main let an exception out (thrown by main)",
       2},
      {"bundle whose main throws an int",
       {MAIN_THROWS_INT_BUNDLE, "--samples", "10"},
       "its main let an exception out",
       2},
      {"bundle whose creation throws",
       {NEW_THROWS_BUNDLE, "--samples", "10"},
       "the creation routine let an exception out",
       2},
      {"bundle whose dsp routine throws",
       {DSP_THROWS_BUNDLE, "--samples", "10"},
       "the \"dsp\" routine let an exception out",
       1},
      {"bundle whose perform routine throws",
       {PERFORM_THROWS_BUNDLE, "--samples", "10"},
       "the perform routine let an exception out",
       1},
      {"info on a bundle whose main throws",
       {"info", MAIN_THROWS_BUNDLE},
       "its main let an exception out",
       2,
       true},
      {"info on a bundle whose creation throws",
       {"info", NEW_THROWS_BUNDLE},
       "the creation routine let an exception out",
       2,
       true},
      {"class name of the longest argument", {kLongName + "~", "--samples", "10"}, "not found", 2},
      {"class name not UTF-8", {"\xff\xfe~", "--samples", "10"}, "not found", 2},
      {"info on a folder", {"info", "DIR/folder.mxo"}, "a directory", 2, true},
      {"info on a text file", {"info", "DIR/text.mxo"}, "not a bundle", 2, true},
      // Inlets and sources.
      {"inlet beyond the last", selvan({"--in", "11=1"}), "has 11 signal inlets", 2},
      {"negative inlet", selvan({"--in", "-1=1"}), "is not an inlet number", 2},
      {"inlet too large for any integer", selvan({"--in", "99999999999999999999=1"}),
       "is not an inlet number", 2},
      {"inlet given twice", selvan({"--in", "3=1", "--in", "3=2"}), "inlet 3 twice", 2},
      {"not INLET=SOURCE", selvan({"--in", "3"}), "is not INLET=SOURCE", 2},
      {"unparsable number", selvan({"--in", "3=0.5x"}), "is not a number", 2},
      {"number beyond a float", selvan({"--in", "3=1e39"}), "fits a 32-bit float", 2},
      {"number as long as the longest argument", selvan({"--in", "3=" + kLongDigits}),
       "fits a 32-bit float", 2},
      {"not a number", selvan({"--in", "3=nan"}), "is not a number", 2},
      {"unparsable breakpoint", selvan({"--in", "3=0:1,1:y"}), "is not a number", 2},
      {"breakpoint without a colon", selvan({"--in", "3=0:1,2"}), "is not TIME:VALUE", 2},
      {"times out of order", selvan({"--in", "3=1:0,0.5:1"}), "comes before the time", 2},
      {"bad last of many breakpoints",
       selvan({"--in", "3=" + repeat("0:1,", kLongArgument / 10) + "0:z"}), "is not a number", 2},
      {"empty source", selvan({"--in", "3="}), "empty source", 2},
      {"empty breakpoint list", selvan({"--in", "3=,"}), "empty breakpoint", 2},
      {"no file after @", selvan({"--in", "3=@"}), "no file name after '@'", 2},
      // Rate, vector length and duration.
      {"zero rate", selvan({"--rate", "0"}), "--rate '0'", 2},
      {"negative rate", selvan({"--rate", "-44100"}), "--rate '-44100'", 2},
      {"absurd rate", selvan({"--rate", "10000000"}), "--rate '10000000'", 2},
      {"fractional rate", selvan({"--rate", "44100.5"}), "--rate '44100.5'", 2},
      {"rate beyond a double", selvan({"--rate", "1e400"}), "--rate '1e400'", 2},
      {"rate as long as the longest argument", selvan({"--rate", kLongDigits}), "--rate", 2},
      {"zero block", selvan({"--block", "0"}), "--block '0'", 2},
      {"negative zero block", selvan({"--block", "-0"}), "--block '-0'", 2},
      {"absurd block", selvan({"--block", "100000"}), "--block '100000'", 2},
      {"zero seconds", {"selvan~", "--seconds", "0"}, "--seconds '0'", 2},
      {"negative seconds", {"selvan~", "--seconds", "-1"}, "--seconds '-1'", 2},
      {"absurd seconds", {"selvan~", "--seconds", "3601"}, "at most 3600", 2},
      {"seconds not a number", {"selvan~", "--seconds", "nan"}, "--seconds 'nan'", 2},
      {"infinite seconds", {"selvan~", "--seconds", "inf"}, "--seconds 'inf'", 2},
      {"less than one sample", {"selvan~", "--seconds", "0.00001"}, "less than one sample", 2},
      {"zero samples", {"selvan~", "--samples", "0"}, "--samples '0'", 2},
      {"samples in exponent form", {"selvan~", "--samples", "1e3"}, "--samples '1e3'", 2},
      {"absurd samples", {"selvan~", "--samples", "158760001"}, "from 1 to 158760000", 2},
      {"samples beyond any integer",
       {"selvan~", "--samples", "99999999999999999999999"},
       "--samples",
       2},
      {"no length", {"selvan~"}, "exactly one of --seconds and --samples", 2},
      {"two lengths", {"selvan~", "--seconds", "1", "--samples", "5"}, "exactly one of", 2},
      // Input files.
      {"missing input file", selvan({"--in", "3=@DIR/none.wav"}), "cannot read audio file", 2},
      {"input file that is a folder", selvan({"--in", "3=@DIR/folder.wav"}),
       "cannot read audio file", 2},
      {"input file that is text", selvan({"--in", "3=@DIR/text.mxo"}), "cannot read audio file", 2},
      {"input file cut inside its header", selvan({"--in", "3=@DIR/cut_in_header.wav"}),
       "cannot read audio file", 2},
      {"input file cut before its data", selvan({"--in", "3=@DIR/header_only.wav"}),
       "cannot read audio file", 2},
      {"two-channel input file", selvan({"--in", "3=@DIR/stereo.wav"}), "has 2 channels", 2},
      {"input file at another rate", selvan({"--in", "3=@DIR/48k.wav"}), "48000", 2},
      {"input file name of the longest argument", selvan({"--in", "3=@DIR/" + kLongName + ".wav"}),
       "cannot read audio file", 2},
      // The command line itself.
      {"unknown option", selvan({"--loud"}), "--loud", 2},
      {"unknown sample format", selvan({"--format", "pcm12"}), "unknown sample format", 2},
      {"no command", {}, "", 2, true},
      {"unknown command", {"play", "selvan~"}, "unknown command 'play'", 2, true},
  };
}

// Where the output goes in a bad case, and what must not happen to it.
struct OutputCase {
  const char* what;
  std::string output;  // DIR-relative
  // Part of the message expected on standard error, as in BadCase.
  const char* message;
  int status;
};

// The render itself is valid in each of these, so only the output path can be at fault. The long
// path repeats a 9-byte folder name 500 times, which gives the 4500 bytes, and the expected text
// is short because more than one folder message would do.
std::vector<OutputCase> badOutputs() {
  return {
      {"no extension", "DIR/out", "has no extension", 2},
      {"unknown extension", "DIR/out.xyz", "'.xyz'", 2},
      {"a folder", "DIR/folder.wav", "is a folder", 2},
      {"in a missing folder", "DIR/missing/out.wav", "does not exist", 2},
      {"in a folder that is a file", "DIR/text.mxo/out.wav",
       "text.mxo' of the output file's path is not a folder", 2},
      {"an empty name", "", "has no extension", 2},
      {"a path of 4500 bytes through missing folders", "DIR/" + repeat("abcdefgh/", 500) + "x.wav",
       "folder", 2},
  };
}

// Shared check for a refused run: it ended by itself, with the right status and the expected text.
// These are EXPECT checks, so one bad case does not keep the remaining ones from running.
void expectOneCleanError(const ProgramRun& run, const std::string& message, int status,
                         const std::string& what) {
  EXPECT_EQ(run.signal, 0) << what << ": ended by signal " << run.signal << "\n" << run.err;
  EXPECT_EQ(run.status, status) << what << "\n" << run.err;
  // Only the first 2000 characters are shown on failure, since a message may quote an argument of
  // 100000.
  EXPECT_NE(run.err.find(message), std::string::npos)
      << what << ": expected '" << message << "' in\n"
      << run.err.substr(0, 2000);
  // The C++ runtime prints this when an exception escapes, and the sanitizers put their name in
  // their reports. Either would mean a crash even if the expected message had been printed before
  // it.
  EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << what;
  EXPECT_EQ(run.err.find("Aborted"), std::string::npos) << what;
  EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << what;
  // A refused run must not also report written samples on standard output.
  EXPECT_EQ(run.out.find("samples written"), std::string::npos) << what;
}

TEST_F(Hostile, EachBadInvocationIsNamedAndLeavesNoFile) {
  // Taken once, before the first case. Each run is compared with this same listing, so a file left
  // by one case is noticed at once.
  const std::vector<std::string> before = entries();
  for (const BadCase& c : badCases()) {
    // Without an output file, then over an output file that must survive.
    for (bool existing : {false, true}) {
      const fs::path out = dir_ / "out.wav";
      // Text and not a WAV file, so any rewrite by the program would change the content compared
      // below.
      if (existing) writeFile(out, "an earlier render");
      std::vector<std::string> args;
      if (!c.ownCommand) args = {"render"};
      const std::vector<std::string> given = expand(c.args);
      args.insert(args.end(), given.begin(), given.end());
      // Cases with their own command line get no output option. For them the second pass only
      // checks that a file in the folder is left alone.
      if (!c.ownCommand) args.insert(args.end(), {"-o", out.string()});
      const ProgramRun run = runProgram(MOVRA_PROGRAM, args);
      expectOneCleanError(run, c.message, c.status, c.what);
      if (existing) {
        EXPECT_EQ(readFile(out), "an earlier render") << c.what;
        // Must go before the listing is compared, because out.wav is not in the listing taken at
        // the start.
        fs::remove(out);
      }
      EXPECT_EQ(entries(), before) << c.what;
    }
  }
}

TEST_F(Hostile, EachBadOutputIsNamedAndLeavesNoFile) {
  const std::vector<std::string> before = entries();
  for (const OutputCase& c : badOutputs()) {
    // expand works on a list, so the single path is wrapped in one and read back as out[0].
    const std::vector<std::string> out = expand({c.output});
    const ProgramRun run =
        runProgram(MOVRA_PROGRAM, {"render", "selvan~", "--samples", "100", "-o", out[0]});
    expectOneCleanError(run, c.message, c.status, c.what);
    EXPECT_EQ(entries(), before) << c.what;
  }
}

// Long but valid arguments are not errors: a list of 6000 breakpoints in one
// argument of about 100 kB (a quarter of that on Windows), and a search
// folder of 5000 bytes.
TEST_F(Hostile, LongValidArgumentsRender) {
  std::string points;
  // Multiplies before dividing to keep the integer result exact: 6000 points with 100000 bytes
  // allowed, 6000 * 25000 / 100000 = 1500 on Windows.
  for (size_t i = 0; i < 6000 * kLongArgument / 100000; ++i) {
    // to_string writes six decimals, so steps of 0.0001 stay distinct and the times keep rising as
    // the parser demands. The values cycle from 0 to 6, and the comma goes before each point but
    // the first, so no empty breakpoint arises.
    points += (i ? "," : "") + std::to_string(i * 0.0001) + ":" + std::to_string(i % 7);
  }
  const fs::path out = dir_ / "long.wav";
  // At 44100 Hz, 30000 samples last about 0.68 seconds, longer than the last breakpoint at 0.5999,
  // so the whole list is played. The 5000-byte search folder must not keep selvan~ from being
  // found.
  const ProgramRun run =
      runProgram(MOVRA_PROGRAM,
                 {"render", "selvan~", "--samples", "30000", "--in", "0=440", "--in", "1=1", "--in",
                  "3=" + points, "--in", "4=1", "--path", repeat("p", 5000), "-o", out.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(out));
}

// Cases the first version of the command got wrong: a WAV file whose data
// stops before the length its header gives (libsndfile reads it as a shorter
// file unless asked), an output name that the file system allows although the
// temporary name beside it would not fit, a name too long for the file system
// (bad input, 2, not a failure while running), and empty option values.
TEST_F(Hostile, LongNamesTruncatedFilesAndEmptyValues) {
  const std::vector<std::string> before = entries();
  for (const char* cut : {"cut_in_data.wav"}) {
    // The cut file has a complete header, so it opens like a sound file. The length has to be
    // compared with the data, and the message must say "truncated", unlike the "cannot read" of
    // the other damaged files.
    const ProgramRun run = runProgram(
        MOVRA_PROGRAM, {"render", "selvan~", "--samples", "100", "--in",
                        "3=@" + (dir_ / cut).string(), "-o", (dir_ / "out.wav").string()});
    expectOneCleanError(run, "truncated", 2, cut);
    EXPECT_EQ(entries(), before) << cut;
  }
  const fs::path longest = dir_ / (repeat("n", 251) + ".wav");  // 255 bytes: allowed
  EXPECT_EQ(
      runProgram(MOVRA_PROGRAM, {"render", "selvan~", "--samples", "100", "-o", longest.string()})
          .status,
      0);
  // Removed because this run succeeds and leaves its file, while the final comparison expects the
  // folder as it was at the start.
  fs::remove(longest);
  // With the extension the name has 304 bytes, over the 255 that the longest accepted name above
  // just reaches.
  const ProgramRun tooLong =
      runProgram(MOVRA_PROGRAM, {"render", "selvan~", "--samples", "100", "-o",
                                 (dir_ / (repeat("n", 300) + ".wav")).string()});
  expectOneCleanError(tooLong, "too long", 2, "output name of 304 bytes");
  const ProgramRun emptyRate = runProgram(
      MOVRA_PROGRAM,
      {"render", "selvan~", "--samples", "100", "--rate", "", "-o", (dir_ / "r.wav").string()});
  expectOneCleanError(emptyRate, "--rate", 2, "empty rate");
  for (const char* option : {"--block", "--samples"}) {
    std::vector<std::string> args = {"render", "selvan~", "-o", (dir_ / "r.wav").string()};
    // The valid length is added only when another option is under test; otherwise --samples would
    // appear twice and the run could fail for that instead of for its empty value.
    if (std::string(option) != "--samples") args.insert(args.end(), {"--samples", "100"});
    args.insert(args.end(), {option, ""});
    expectOneCleanError(runProgram(MOVRA_PROGRAM, args), option, 2, option);
  }
  // Covers the runs since the longest name was removed: the name that is too long and the three
  // empty option values, none of which may leave a file.
  EXPECT_EQ(entries(), before);
}

}  // namespace
