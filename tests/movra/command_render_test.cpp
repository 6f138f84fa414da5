// movra render, run as a program: its WAV output is bit for bit what the
// embedded host gives for the same inlet samples, breakpoints and steps land
// on the samples their times name, and info prints both externals' texts.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/embedded/embedded_host.h"
#include "tests/movra/command_runner.h"
#include "tests/support/bits.h"

namespace {

namespace eh = movra::host;

// Sizes the reference inputs. It matches the 11 signal inlets that expectedInfo requires of both
// externals, so in the tests below an inlet number from 0 to 10 indexes an Inputs directly.
constexpr int kInlets = 11;
using Inputs = std::vector<std::vector<float>>;  // one vector per inlet

// The reference: the bundle run in this process by the embedded host, the
// whole length as one signal vector.
std::vector<float> hostRender(const std::string& cls, int rate, const Inputs& inputs) {
  // Inlet 0 sets the length for the whole run, so inputs must hold at least one vector, and the
  // others must be as long as the first: compile gets one length for them all.
  const int length = static_cast<int>(inputs[0].size());
  // The rate is set through a free function, not on the instance, so each call sets it again
  // before loading. The cases below run at 8000, 44100 and 48000 Hz in one test process.
  eh::setSamplingRate(static_cast<float>(rate));
  eh::Bundle::LoadResult loaded = eh::Bundle::load(std::string(MOVRA_BUNDLES) + "/" + cls + ".mxo");
  EXPECT_EQ(loaded.status, eh::LoadStatus::Loaded) << loaded.error;
  // The ASSERT macros of GoogleTest need a function that returns void, so a failure here is
  // recorded with EXPECT and an empty vector goes back. The size check in expectSameSamples then
  // stops the comparison.
  if (!loaded.bundle) return {};
  std::unique_ptr<eh::Instance> instance = loaded.bundle->create();
  EXPECT_TRUE(instance);
  if (!instance) return {};
  // A copy, because the pointers handed to compile are to non-const floats and the caller's inputs
  // are const. Neither in nor out may be resized or go out of scope before perform has run.
  Inputs in = inputs;
  std::vector<float> out(length);
  std::vector<float*> inPtrs;
  for (auto& v : in) inPtrs.push_back(v.data());
  std::string error;
  // compile takes the buffers and the length, and perform, which takes neither, comes after it.
  // One perform covers all samples, however small the block of the command it is compared with.
  EXPECT_TRUE(instance->compile(length, inPtrs, {out.data()}, &error)) << error;
  EXPECT_TRUE(instance->perform(&error)) << error;
  return out;
}

// Builds the inputs for inlets that keep one value: each pair is an inlet number below kInlets and
// its value. An inlet that is not listed stays at 0, which is also what the comparisons expect of
// an inlet the command line leaves out.
Inputs held(int length, const std::vector<std::pair<int, float>>& values) {
  Inputs in(kInlets, std::vector<float>(length, 0.0f));
  for (const auto& [k, v] : values) in[k].assign(length, v);
  return in;
}

// Reproducible noise in [-1, 1).
std::vector<float> noise(int length, uint32_t seed) {
  // The same seed and length give the same samples, so a failure can be repeated.
  std::vector<float> v(length);
  for (float& s : v) {
    // The product and sum wrap modulo 2^32, which is well defined for unsigned values.
    seed = seed * 1664525u + 1013904223u;
    // The shift keeps 24 bits, which a float holds exactly. 0 gives -1, 8388608 gives 0 and
    // 16777215 gives 8388607/8388608, just below 1, so no step here rounds.
    s = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  }
  return v;
}

// Compares bit patterns rather than values, so 0 and -0 count as different, and a rounding
// difference in the last bit fails.
void expectSameSamples(const std::vector<float>& expected, const std::vector<float>& actual,
                       const std::string& what) {
  // Guards the indexing below. It returns from this helper only; the test that called it goes on.
  ASSERT_EQ(expected.size(), actual.size()) << what;
  int mismatches = 0;
  // Stops after five differing samples, so a render that is wrong throughout doesn't print
  // thousands of lines.
  for (size_t i = 0; i < expected.size() && mismatches < 5; ++i) {
    if (bitsOf(expected[i]) != bitsOf(actual[i])) {
      ++mismatches;
      ADD_FAILURE() << what << ": sample " << i << " expected " << expected[i] << " got "
                    << actual[i];
    }
  }
}

// Runs one render and reads its samples back. The output is out.wav in dir, so an input file in
// the same folder needs another name, and a second call with that folder writes to the same path.
// A failed command is recorded and gives an empty vector, which the size checks in the callers
// catch.
std::vector<float> renderThroughCommand(const TempFolder& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "render");
  args.push_back("-o");
  args.push_back(dir / "out.wav");
  const CommandResult r = runMovra(args);
  EXPECT_EQ(r.status, 0) << r.err;
  int rate = 0;
  return r.status == 0 ? readSamples(dir / "out.wav", &rate) : std::vector<float>{};
}

// One combination of rate, block and length, shared by the bit-for-bit tests of both externals.
// The rate goes both to the command and to the reference host; the block goes to the command
// alone.
struct BitCase {
  int rate;
  int block;
  int length;  // not a multiple of most blocks: the last call is shorter
};

// 2345 samples in blocks of 64 are 36 full blocks and 41 samples over; in blocks of 300, 7 and 245
// over; 1000 in blocks of 7, 142 and 6 over. The other two cases are the extremes: one sample per
// block, and the whole render in one block.
const BitCase kBitCases[] = {
    {44100, 64, 2345}, {44100, 1, 700}, {48000, 300, 2345}, {44100, 2345, 2345}, {8000, 7, 1000},
};

// The command works in blocks while hostRender takes the length in one go, so a match also shows
// that the state of the external carries over from block to block.
TEST(MovraRender, KorvidMatchesTheEmbeddedHostBitForBit) {
  for (const BitCase& c : kBitCases) {
    TempFolder dir;
    // Reset pulses and a selector walking through every table and a few
    // values that fall back to ftbl0, fed from files; the rest held.
    std::vector<float> reset(c.length, 0.0f), selector(c.length), unused = noise(c.length, 7);
    // The reset pulses cover samples 300 to 319 and 900 to 904; the case of 700 samples ends
    // before the second. Each selector value is held for 97 samples, so the 12 values take 1164: a
    // render of 2345 goes through them twice, while one of 1000 ends within 2.5 and never reaches
    // -1.
    for (int n = 0; n < c.length; ++n) {
      reset[n] = ((n >= 300 && n < 320) || (n >= 900 && n < 905)) ? 1.0f : 0.0f;
      const float choices[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -0.0f, 2.5f, -1};
      selector[n] = choices[(n / 97) % 12];
    }
    // The files carry the rate of the case, because render refuses an input file whose rate
    // differs from its own.
    writeFloatWav(dir / "reset.wav", reset, c.rate);
    writeFloatWav(dir / "selector.wav", selector, c.rate);
    writeFloatWav(dir / "unused.wav", unused, c.rate);
    // The held values are given as decimal text, so the match depends on the command turning "0.8"
    // or "1.4" into the same float as the literals 0.8f and 1.4f below.
    const std::vector<float> got = renderThroughCommand(dir, {"korvid~",
                                                              "--rate",
                                                              std::to_string(c.rate),
                                                              "--block",
                                                              std::to_string(c.block),
                                                              "--samples",
                                                              std::to_string(c.length),
                                                              "--in",
                                                              "0=@" + (dir / "reset.wav"),
                                                              "--in",
                                                              "1=450",
                                                              "--in",
                                                              "2=0.8",
                                                              "--in",
                                                              "3=330",
                                                              "--in",
                                                              "4=1.5",
                                                              "--in",
                                                              "5=4",
                                                              "--in",
                                                              "6=0.5",
                                                              "--in",
                                                              "7=1.4",
                                                              "--in",
                                                              "8=@" + (dir / "selector.wav"),
                                                              "--in",
                                                              "9=3",
                                                              "--in",
                                                              "10=@" + (dir / "unused.wav")});
    // Repeats the held values of the command line above; the two lists must change together.
    // Inlets 0, 8 and 10 are missing here because the file-fed vectors replace them next.
    Inputs in = held(c.length, {{1, 450.0f},
                                {2, 0.8f},
                                {3, 330.0f},
                                {4, 1.5f},
                                {5, 4.0f},
                                {6, 0.5f},
                                {7, 1.4f},
                                {9, 3.0f}});
    in[0] = reset;
    in[8] = selector;
    in[10] = unused;
    expectSameSamples(
        hostRender("korvid~", c.rate, in), got,
        "korvid~ at " + std::to_string(c.rate) + " Hz, block " + std::to_string(c.block));
  }
}

// Compares the two paths as the korvid~ test does, but with signals that change on each sample at
// inlets 2 and 9, so a file read one sample late or restarted at a block boundary would alter the
// inlet samples.
TEST(MovraRender, SelvanMatchesTheEmbeddedHostBitForBit) {
  for (const BitCase& c : kBitCases) {
    TempFolder dir;
    std::vector<float> offset = noise(c.length, 3), depth(c.length);
    // Widens the noise to the range from -5 up to, but not including, 5.
    for (float& s : offset) s = s * 5.0f;
    // A ramp of 0.25 per sample, exact in a float at these lengths: the last of 2345 samples is
    // 586. No two samples are equal, and the values go far beyond full scale.
    for (int n = 0; n < c.length; ++n) depth[n] = static_cast<float>(n) * 0.25f;
    writeFloatWav(dir / "offset.wav", offset, c.rate);
    writeFloatWav(dir / "depth.wav", depth, c.rate);
    const std::vector<float> got = renderThroughCommand(dir, {"selvan~",
                                                              "--rate",
                                                              std::to_string(c.rate),
                                                              "--block",
                                                              std::to_string(c.block),
                                                              "--samples",
                                                              std::to_string(c.length),
                                                              "--in",
                                                              "0=220",
                                                              "--in",
                                                              "1=1",
                                                              "--in",
                                                              "2=@" + (dir / "offset.wav"),
                                                              "--in",
                                                              "3=0.7",
                                                              "--in",
                                                              "4=1",
                                                              "--in",
                                                              "5=330",
                                                              "--in",
                                                              "6=1",
                                                              "--in",
                                                              "7=1",
                                                              "--in",
                                                              "8=0.5",
                                                              "--in",
                                                              "9=@" + (dir / "depth.wav"),
                                                              "--in",
                                                              "10=1"});
    // Must agree with the values on the command line above. Inlets 2 and 9 are filled from the
    // same vectors that were written to the files.
    Inputs in = held(c.length, {{0, 220.0f},
                                {1, 1.0f},
                                {3, 0.7f},
                                {4, 1.0f},
                                {5, 330.0f},
                                {6, 1.0f},
                                {7, 1.0f},
                                {8, 0.5f},
                                {10, 1.0f}});
    in[2] = offset;
    in[9] = depth;
    expectSameSamples(
        hostRender("selvan~", c.rate, in), got,
        "selvan~ at " + std::to_string(c.rate) + " Hz, block " + std::to_string(c.block));
  }
}

TEST(MovraRender, FileInputEndsInZeros) {
  // An input file shorter than the render: the inlet is 0 after its end.
  TempFolder dir;
  // 600 samples come from the file and 400 lie past its end.
  const int length = 1000;
  writeFloatWav(dir / "amp.wav", std::vector<float>(600, 0.5f), 44100);
  const std::vector<float> got =
      renderThroughCommand(dir, {"selvan~", "--samples", std::to_string(length), "--in", "0=1000",
                                 "--in", "1=1", "--in", "3=@" + (dir / "amp.wav"), "--in", "4=1"});
  Inputs in = held(length, {{0, 1000.0f}, {1, 1.0f}, {4, 1.0f}});
  // held left inlet 3 at 0, so filling the first 600 samples gives the expected input: 0.5 up to
  // sample 599 and 0 from there on.
  std::fill(in[3].begin(), in[3].begin() + 600, 0.5f);
  expectSameSamples(hostRender("selvan~", 44100, in), got, "selvan~ with a short input file");
  for (int n = 600; n < length; ++n) EXPECT_EQ(got[n], 0.0f) << n;  // +0 or -0
}

// Paths beyond ASCII, in UTF-8, for the bundle's folder, an input file and
// the output (on Windows they pass through the wide command line and the
// wide file functions): the same samples as the plain names give. The test
// itself copies files to and from those names (libsndfile's sf_open reads a
// Windows path in the ANSI code page).
TEST(MovraRender, PathsBeyondAsciiWork) {
  namespace fs = std::filesystem;
  TempFolder dir;
  // The names mix characters of two and three UTF-8 bytes, and both the input and the output lie
  // inside this folder, so each of those paths has such characters in its folder part and in its
  // file name.
  const std::string folder = dir / "Gr\u00fc\u00dfe-\u97f3";
  const std::string input = folder + "/Eingang-\u00df.wav";
  const std::string output = folder + "/Ausgang-\u03a9.wav";
  // u8path reads the string as UTF-8 on each platform; a path built directly from the string would
  // use the platform's narrow encoding.
  ASSERT_TRUE(fs::create_directory(fs::u8path(folder)));
  // With the bundle copied here, --path below makes the command search a folder whose own name is
  // beyond ASCII.
  fs::copy_file(fs::u8path(std::string(MOVRA_BUNDLES) + "/selvan~.mxo"),
                fs::u8path(folder + "/selvan~.mxo"));
  std::vector<float> amp(500);
  // A ramp from 0 to 0.98 that starts again every 50 samples; sample 25 is 0.5. Being neither
  // constant nor silent, it lets the comparison notice an input that was lost or shifted.
  for (std::size_t n = 0; n < amp.size(); ++n) amp[n] = float(n % 50) / 50.0f;
  writeFloatWav(dir / "amp.wav", amp, 44100);
  fs::copy_file(fs::u8path(dir / "amp.wav"), fs::u8path(input));
  // The reference render, with the same settings but plain names. It ends up in out.wav in the
  // outer folder, apart from the output of the second run.
  const std::vector<float> plain =
      renderThroughCommand(dir, {"selvan~", "--samples", "500", "--in", "0=700", "--in", "1=1",
                                 "--in", "3=@" + (dir / "amp.wav"), "--in", "4=1"});
  // Calls runMovra directly because renderThroughCommand fixes the output name.
  const CommandResult r =
      runMovra({"render", "selvan~", "--path", folder, "--samples", "500", "--in", "0=700", "--in",
                "1=1", "--in", "3=@" + input, "--in", "4=1", "-o", output});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::exists(fs::u8path(output)));
  // Brings the result back to a plain name before readSamples opens it.
  fs::copy_file(fs::u8path(output), fs::u8path(dir / "copy.wav"));
  expectSameSamples(plain, readSamples(dir / "copy.wav"), "selvan~ through paths beyond ASCII");
  // Here the non-ASCII path is the argument itself, not a folder to search.
  const CommandResult info = runMovra({"info", folder + "/selvan~.mxo"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("class: selvan~"), std::string::npos) << info.out;
}

TEST(MovraRender, BreakpointsAndStepsLandOnTheirSamples) {
  // The amplitude inlet 3 of selvan~ follows the breakpoints; a carrier at
  // 1000 Hz is almost never 0, so a value one sample off changes the output.
  // 0.1 s and 0.3 s are samples 4410 and 13230 at 44100 Hz.
  TempFolder dir;
  // 0.35 * 44100 is 15435, so the length given in seconds must come out as exactly this many
  // samples.
  const int length = 15435;  // 0.35 s
  // Two points at one time make a step. At 0.1 s the value jumps from 0.25 to 1; at 0.3 s it
  // arrives at -0.5 and leaves at 2, and the 0.75 between them is never held on a sample.
  const std::vector<float> got = renderThroughCommand(
      dir, {"selvan~", "--seconds", "0.35", "--in", "0=1000", "--in", "1=1", "--in", "4=1", "--in",
            "3=0:0.25,0.1:0.25,0.1:1,0.3:-0.5,0.3:0.75,0.3:2"});
  ASSERT_EQ(got.size(), static_cast<size_t>(length));
  Inputs in = held(length, {{0, 1000.0f}, {1, 1.0f}, {4, 1.0f}});
  // Builds the expected inlet sample by sample. Both comparisons are strict, so samples 4410 and
  // 13230 already belong to the new side of their step. Halfway down the slope, sample 8820 is at
  // 0.2 s and gives 1 - 1.5 * 0.5 = 0.25.
  for (int n = 0; n < length; ++n) {
    const double t = n / 44100.0;
    double v;
    if (n < 4410)
      v = 0.25;
    else if (n < 13230)
      v = 1.0 + (-0.5 - 1.0) * ((t - 0.1) / (0.3 - 0.1));  // linear, in double
    else
      v = 2.0;  // the last of three points at 0.3 s
    // Rounds to float only once, after the interpolation; rounding earlier could change the last
    // bit and break the exact comparison at the end.
    in[3][n] = static_cast<float>(v);
  }
  // Checks the expected table itself on both sides of the first step, before the output is
  // measured against it.
  EXPECT_BITS_EQ(0.25f, in[3][4409]);
  EXPECT_BITS_EQ(1.0f, in[3][4410]);
  // The same voice with the amplitude held at 1, so that single output samples can be predicted by
  // multiplying.
  const std::vector<float> carrier =
      hostRender("selvan~", 44100, held(length, {{0, 1000.0f}, {1, 1.0f}, {3, 1.0f}, {4, 1.0f}}));
  // Around each step the output is the carrier times the value on that side.
  for (int n : {4408, 4409}) EXPECT_BITS_EQ(0.25f * carrier[n], got[n]) << n;
  // The first sample at the new value; a step one sample late would still give a quarter of the
  // carrier here.
  EXPECT_BITS_EQ(1.0f * carrier[4410], got[4410]);
  for (int n : {13230, 13231}) EXPECT_BITS_EQ(2.0f * carrier[n], got[n]) << n;
  // Sample 13229 is still at the foot of the slope, close to -0.5, so a step to 2 that came one
  // sample early would show here.
  EXPECT_NE(bitsOf(2.0f * carrier[13229]), bitsOf(got[13229]));
  expectSameSamples(hostRender("selvan~", 44100, in), got, "breakpoints on selvan~ inlet 3");
}

// The block of 100 puts both steps inside a block, at offsets 41 and 82, so a reset applied only
// at block starts would fail.
TEST(MovraRender, ResetStepStartsAndStopsTheNoteOnItsSample) {
  // Reset held until 0.01 s (sample 441), released, and raised again at
  // 0.02 s (sample 882): korvid~ sounds exactly on samples 441 to 881.
  TempFolder dir;
  const std::vector<float> got =
      renderThroughCommand(dir, {"korvid~", "--samples", "1000", "--block", "100", "--in",
                                 "0=0:1,0.01:1,0.01:0,0.02:0,0.02:1", "--in", "1=441", "--in",
                                 "2=1", "--in", "3=1000", "--in", "4=1", "--in", "8=3"});
  ASSERT_EQ(got.size(), 1000u);
  for (int n = 0; n < 441; ++n) ASSERT_EQ(got[n], 0.0f) << n;
  // Only the first four samples of the note must differ from 0 here; the full comparison below
  // covers the rest.
  for (int n = 441; n < 445; ++n) EXPECT_NE(got[n], 0.0f) << n;
  for (int n = 882; n < 1000; ++n) ASSERT_EQ(got[n], 0.0f) << n;
  Inputs in = held(1000, {{1, 441.0f}, {2, 1.0f}, {3, 1000.0f}, {4, 1.0f}, {8, 3.0f}});
  // The reset as plain samples: 1 up to 440, 0 from 441 to 881, and 1 again from 882.
  for (int n = 0; n < 1000; ++n) in[0][n] = (n < 441 || n >= 882) ? 1.0f : 0.0f;
  expectSameSamples(hostRender("korvid~", 44100, in), got, "korvid~ reset steps");
}

TEST(MovraRender, ConsoleLinesGoToStandardErrorAndASummaryEnds) {
  TempFolder dir;
  const CommandResult r =
      runMovra({"render", "selvan~", "--samples", "441", "--in", "0=11025", "--in", "1=1", "--in",
                "3=0.5", "--in", "4=1", "-o", dir / "s.wav"});
  ASSERT_EQ(r.status, 0) << r.err;
  // An exact match, so a warning or an extra line on standard error fails too.
  EXPECT_EQ(r.err, "[selvan~] Movra DSP object\n");
  EXPECT_NE(r.out.find("wrote 441 samples"), std::string::npos) << r.out;
  // 11025 Hz is a quarter of the 44100 Hz rate, so the carrier takes four samples per cycle and
  // reaches its peak on a sample: 1 * 0.5 is 0.5, and 20 * log10(0.5) is -6.02 dB.
  EXPECT_NE(r.out.find("peak 0.5 (-6.02 dBFS)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(dir / "s.wav"), std::string::npos) << r.out;
  // No temporary file may be left beside the output. This has to come before the second render,
  // which adds one.wav to the folder.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"s.wav"});

  // One sample, infinite (3e38 * 10): the counts read as one.
  const CommandResult one =
      runMovra({"render", "selvan~", "--samples", "1", "--in", "3=3e38", "--in", "4=10", "--in",
                "0=100", "--in", "1=1", "-o", dir / "one.wav"});
  // A sample that is not finite gives a warning, not a failure: the product is beyond the largest
  // float, about 3.4e38, yet the status is 0.
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("movra: wrote 1 sample (2.26757e-05 s at 44100 Hz)"), std::string::npos)
      << one.out;
  EXPECT_NE(one.err.find("movra: warning: 1 sample is infinite or not a number"), std::string::npos)
      << one.err;
}

// The same voice is rendered once to a WAV as the reference and then to each container, and the
// samples read back may differ by at most one step of the stored format.
TEST(MovraRender, OtherContainersGetTheirUsualOrChosenFormat) {
  struct FormatCase {
    const char* name;
    const char* format;  // --format, or empty
    // 1/32768 is the step of 16-bit samples and 1/8388608 that of 24-bit ones. With 0.0 the
    // samples must be equal.
    double tolerance;    // quantisation step of the sample format
  };
  const FormatCase cases[] = {
      {"a.flac", "", 1.0 / 32768},
      {"a.aiff", "", 1.0 / 32768},
      {"a.wav", "pcm24", 1.0 / 8388608},
      {"a.aiff", "float", 0.0},
  };
  TempFolder ref;
  const std::vector<std::string> voice = {"selvan~", "--samples", "500",   "--in", "0=440", "--in",
                                          "1=1",     "--in",      "3=0.5", "--in", "4=1"};
  // Serves as the exact signal because it is rendered without --format: a WAV is then written in
  // float, so no rounding to an integer step enters the reference.
  const std::vector<float> exact = renderThroughCommand(ref, voice);
  for (const FormatCase& c : cases) {
    TempFolder dir;
    std::vector<std::string> args = voice;
    args.insert(args.begin(), "render");
    args.insert(args.end(), {"-o", dir / c.name});
    // An empty format leaves the option out, so the container's usual format is what gets tested.
    if (*c.format) args.insert(args.end(), {"--format", c.format});
    const CommandResult r = runMovra(args);
    ASSERT_EQ(r.status, 0) << c.name << " " << c.format << ": " << r.err;
    const std::vector<float> got = readSamples(dir / c.name);
    ASSERT_EQ(got.size(), exact.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_NEAR(got[i], exact[i], c.tolerance) << c.name << " " << c.format << " sample " << i;
  }
}

TEST(MovraRender, ClippingInAnIntegerFormatIsReported) {
  TempFolder dir;
  // An amplitude of 2 at a quarter of the sample rate: in each cycle of four samples two are near
  // 2 or -2 and two near 0. Of 100 samples, 50 are therefore beyond full scale, the count the
  // warning must give.
  const std::vector<std::string> loud = {"selvan~", "--samples", "100", "--in", "0=11025", "--in",
                                         "1=1",     "--in",      "3=2", "--in", "4=1"};
  std::vector<std::string> args = {"render"};
  args.insert(args.end(), loud.begin(), loud.end());
  // The output path has to stay the last argument, since the second run replaces args.back() to
  // switch to WAV.
  args.insert(args.end(), {"-o", dir / "a.flac"});
  const CommandResult flac = runMovra(args);
  ASSERT_EQ(flac.status, 0) << flac.err;
  EXPECT_NE(flac.err.find("movra: warning: 50 samples beyond full scale were clipped"),
            std::string::npos)
      << flac.err;
  // Float WAV keeps them: no warning.
  args.back() = dir / "a.wav";
  const CommandResult wav = runMovra(args);
  ASSERT_EQ(wav.status, 0) << wav.err;
  EXPECT_EQ(wav.err.find("warning"), std::string::npos) << wav.err;
}

// The full text info must print. Both externals share it, apart from the class name and the bundle
// path.
std::string expectedInfo(const std::string& cls, const std::string& bundle) {
  std::string s = "class: " + cls + "\nbundle: " + bundle +
                  "\nposted at load:\n  Movra DSP object\nselectors: dsp assist\n"
                  "inlets: 11 (11 signal)\noutlets: 1 (1 signal)\n";
  // Inlet 0 is written apart from the loop because it alone has a posted line under its text.
  s += "inlet 0: (signal) : Audio Input 1\n  posted: ------------------\n";
  // The inlet numbers start at 0 and the labels at 1, so inlet 3 reads "Audio Input 4".
  for (int i = 1; i < 11; ++i)
    s += "inlet " + std::to_string(i) + ": (signal) : Audio Input " + std::to_string(i + 1) + "\n";
  s += "outlet 0: (signal) : Audio Output 1\n";
  return s;
}

// The info text with the path of its bundle line checked and put as
// `bundle` spells it. The line names the file as found; on Windows that is
// the program's own spelling (a drive letter, backslashes), so there the
// path must name the same file, elsewhere be the same text.
std::string withBundleAs(const std::string& info, const std::string& bundle) {
  // The leading newline ties the match to the start of a line, so the same word inside another
  // text is not taken for it.
  const std::string lead = "\nbundle: ";
  const std::size_t at = info.find(lead);
  // Without a bundle line the text goes back unchanged, and the caller's comparison with
  // expectedInfo fails and shows it.
  if (at == std::string::npos) return info;
  const std::size_t from = at + lead.size();
  const std::size_t end = info.find('\n', from);
  const std::string reported = info.substr(from, end - from);
#ifdef _WIN32
  // With an error code, equivalent returns false for a path that doesn't exist instead of
  // throwing, so the expectation fails with both paths in its message.
  std::error_code error;
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::u8path(reported),
                                          std::filesystem::u8path(bundle), error))
      << reported << " is not " << bundle;
#else
  EXPECT_EQ(reported, bundle);
#endif
  // The path is replaced even when the check above failed, so the caller's comparison reports only
  // differences in the rest of the text.
  return info.substr(0, from) + bundle + info.substr(end);
}

TEST(MovraInfo, PrintsTheTextsOfBothExternals) {
  for (const std::string cls : {"korvid~", "selvan~"}) {
    const CommandResult r = runMovra({"info", cls});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bundle = std::string(MOVRA_BUNDLES) + "/" + cls + ".mxo";
    EXPECT_EQ(withBundleAs(r.out, bundle), expectedInfo(cls, bundle));
    // info puts the line posted at load into its own output, whereas render sends it to standard
    // error, so nothing may appear here.
    EXPECT_EQ(r.err, "");
  }
}

TEST(MovraInfo, PathFoldersComeFirstAndBundlePathsWork) {
  TempFolder dir;
  // The copy holds the same class as the bundle in the build's folder, so the path on the bundle
  // line is what tells which of the two was loaded.
  const std::string copy = dir / "selvan~.mxo";
  writeText(copy, readText(std::string(MOVRA_BUNDLES) + "/selvan~.mxo"));
  const CommandResult viaPath = runMovra({"info", "selvan~", "--path", dir.path()});
  ASSERT_EQ(viaPath.status, 0) << viaPath.err;
  EXPECT_EQ(withBundleAs(viaPath.out, copy), expectedInfo("selvan~", copy));
  // The argument is now the path of the file rather than a class name, and no --path is given; the
  // class name must still be reported as selvan~.
  const CommandResult direct = runMovra({"info", copy});
  ASSERT_EQ(direct.status, 0) << direct.err;
  EXPECT_EQ(withBundleAs(direct.out, copy), expectedInfo("selvan~", copy));
}

}  // namespace
