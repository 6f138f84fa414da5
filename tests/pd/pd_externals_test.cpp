// Both externals inside Pure Data: the committed patches in patches/ are run
// with `pd -nogui -nosound -batch`, and what they record must equal, bit for
// bit, what the movra command renders from the same inlet signals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/pd/alias_processor/alias_processor.h"
#include "tests/pd/pd_harness.h"
#include "tests/support/bits.h"
#include "tests/voices/sine/sine_expected.h"

namespace {

using pdtest::Audio;
using pdtest::shellQuoted;

constexpr int kRate = 44100;
constexpr const char* kLoadLine = "Movra DSP object";

bool havePd() {
  return std::string(PD_EXECUTABLE).size() > 0;
}
bool haveMovra() {
  return std::string(MOVRA_EXECUTABLE).size() > 0;
}

using pdtest::freshDir;

// Compares `actual` with the first actual.size() samples of `expected`,
// reporting the first difference only.
void expectSameSamples(const std::vector<float>& expected, const std::vector<float>& actual,
                       const std::string& what) {
  ASSERT_GE(expected.size(), actual.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (bitsOf(expected[i]) != bitsOf(actual[i])) {
      ADD_FAILURE() << what << ": first difference at sample " << i << ": expected " << expected[i]
                    << ", Pure Data gave " << actual[i];
      return;
    }
  }
}

void expectCleanConsole(const pdtest::CommandResult& run, int externalsLoaded) {
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(pdtest::countLines(run.output, kLoadLine), externalsLoaded) << run.output;
  for (const std::string& line : pdtest::problemLines(run.output)) {
    ADD_FAILURE() << "console: " << line;
  }
}

// ---- inlet signals ----

using Signal = std::function<float(int)>;

// What one inlet receives. `value` is the number the patch sends to the
// inlet (as a float or through sig~); a signal is written to a file that the
// patch plays with tabplay~ and movra reads with @FILE.
struct Inlet {
  int index;
  const char* value;
  Signal signal;
};

float ramp(int n, int from, int to, float a, float b) {
  if (n <= from) return a;
  if (n >= to) return b;
  return float(a + (double(b) - a) * (n - from) / (to - from));
}

// Held values, one per stretch: {first sample, value}, ascending.
Signal steps(std::vector<std::pair<int, float>> points) {
  return [points](int n) {
    float v = points.front().second;
    for (const auto& p : points)
      if (n >= p.first) v = p.second;
    return v;
  };
}

// Mirrors patches/render_selvan.pd.
std::vector<Inlet> selvanInlets() {
  return {
      {0, "220", nullptr},
      {1, "1", nullptr},
      {2, nullptr,
       [](int n) {
         return float(30.0 * std::sin(2.0 * M_PI * 5.0 * n / kRate));
       }},
      {3, "0.5", nullptr},
      {4, nullptr,
       [](int n) {
         return n < 2000 ? ramp(n, 0, 2000, 0.0f, 1.0f) : ramp(n, 2000, 40000, 1.0f, 0.0f);
       }},
      {5, "2", nullptr},
      {6, nullptr, [](int n) { return ramp(n, 0, 44096, 110.0f, 440.0f); }},
      {7, "3", nullptr},
      {8, "-1.5", nullptr},
      {9, nullptr,
       [](int n) {
         return n < 22000 ? ramp(n, 0, 22000, 0.0f, 800.0f) : ramp(n, 22000, 44096, 800.0f, 0.0f);
       }},
      {10, "0.75", nullptr},
  };
}

// Mirrors patches/render_korvid.pd. Notes start at samples that are not
// block boundaries; the selector walks all nine shapes and some values that
// pick the first table.
std::vector<Inlet> korvidInlets() {
  return {
      {0, nullptr,
       steps({{0, 1.0f},
              {37, 0.0f},
              {9001, 1.9f},
              {9051, 0.7f},
              {20000, 1.0f},
              {20003, -0.5f},
              {33333, 1.0f},
              {33400, 0.0f}})},
      {1, nullptr, steps({{0, 6000.0f}, {15000, 300.0f}, {20003, 12000.0f}})},
      {2, "0.75", nullptr},
      {3, nullptr,
       [](int n) {
         return n < 11025 ? 220.0f : n < 20000 ? 277.18f : ramp(n, 20000, 44096, 330.0f, 440.0f);
       }},
      {4, "1", nullptr},
      {5, "4", nullptr},
      {6, "0.5", nullptr},
      {7, "1.5", nullptr},
      {8, nullptr,
       steps({{0, 0.0f},
              {3000, 1.0f},
              {6000, 2.0f},
              {9000, 3.0f},
              {12000, 4.0f},
              {15000, 5.0f},
              {18000, 6.0f},
              {21000, 7.0f},
              {24000, 8.0f},
              {27000, 2.5f},
              {30000, -1.0f},
              {33000, -0.0f},
              {36000, 7.0f}})},
      {9, "7", nullptr},
      {10, nullptr,
       [](int n) {
         const std::uint32_t x = std::uint32_t(n) * 1664525u + 1013904223u;
         return float(x >> 8) / 16777216.0f - 0.5f;
       }},
  };
}

// Writes the file inputs into dir as <prefix>_in<K>.wav and returns the
// movra options for every inlet.
std::vector<std::string> prepareInputs(const std::vector<Inlet>& inlets, const std::string& prefix,
                                       const std::string& dir, int frames) {
  std::vector<std::string> options;
  for (const Inlet& inlet : inlets) {
    std::string source;
    if (inlet.signal) {
      std::vector<float> samples(static_cast<std::size_t>(frames));
      for (int n = 0; n < frames; ++n) samples[std::size_t(n)] = inlet.signal(n);
      source = dir + "/" + prefix + "_in" + std::to_string(inlet.index) + ".wav";
      EXPECT_TRUE(pdtest::writeFloatWav(source, samples, kRate)) << source;
      source = "@" + source;
    } else {
      source = inlet.value;
    }
    options.push_back("--in");
    options.push_back(std::to_string(inlet.index) + "=" + source);
  }
  return options;
}

Audio movraRender(const std::string& className, const std::vector<std::string>& options, int frames,
                  const std::string& dir, const std::string& name, int block = 64) {
  const std::string out = dir + "/" + name + ".wav";
  std::vector<std::string> args{"render",
                                className,
                                "-o",
                                "--rate",
                                "44100",
                                "--block",
                                std::to_string(block),
                                "--samples",
                                std::to_string(frames)};
  args.insert(args.begin() + 3, out);
  args.insert(args.end(), options.begin(), options.end());
  const pdtest::CommandResult run = pdtest::runProgram(MOVRA_EXECUTABLE, args, dir, 120);
  EXPECT_EQ(run.status, 0) << run.output;
  return pdtest::readAudio(out);
}

class PdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(havePd()) << "Pure Data (pd) was not found when configuring";
  }
};

// ---- the render patches: recorded with tabwrite~, compared with movra render ----

// The render patches record each sample twice: as tabwrite~ stores it, which
// on x86 turns -0 into +0 (see asTabwriteStores below), and as its sign, +1 or
// -1 (expr~ copysign). The sign puts a zero's sign back. (tabwrite~ also
// stores values of very small or very large exponent as +0; these inputs give
// none, so the comparison stays bit for bit.)
std::vector<float> withSigns(const std::vector<float>& stored, const std::vector<float>& signs) {
  std::vector<float> samples(stored.size());
  for (std::size_t i = 0; i < stored.size() && i < signs.size(); ++i) {
    samples[i] = std::copysign(stored[i], signs[i]);
  }
  return samples;
}

struct RenderCase {
  const char* className;
  const char* prefix;
  std::vector<Inlet> (*inlets)();
};

void PrintTo(const RenderCase& c, std::ostream* os) {
  *os << c.className;
}

class PdRender : public PdTest, public ::testing::WithParamInterface<RenderCase> {};

TEST_P(PdRender, RecordingEqualsMovraRenderBitForBit) {
  ASSERT_TRUE(haveMovra()) << "the movra command is not built";
  const RenderCase& c = GetParam();
  const int frames = 44096;  // 689 blocks of 64, the length the patch records
  const std::string dir = freshDir(std::string("render_") + c.prefix);
  const std::vector<std::string> options = prepareInputs(c.inlets(), c.prefix, dir, frames);

  const pdtest::CommandResult run =
      pdtest::runPdBatch(std::string("render_") + c.prefix + ".pd", dir);
  expectCleanConsole(run, 1);

  const Audio pd = pdtest::readAudio(dir + "/" + c.prefix + "_pd.wav");
  ASSERT_EQ(pd.error, "");
  ASSERT_EQ(pd.channels, 2);
  EXPECT_EQ(pd.rate, kRate);
  EXPECT_EQ(pd.frames(), frames);

  const Audio expected = movraRender(c.className, options, frames, dir, "movra");
  ASSERT_EQ(expected.error, "");
  ASSERT_EQ(expected.frames(), frames);
  expectSameSamples(expected.samples, withSigns(pd.channel(0), pd.channel(1)), c.className);
}

INSTANTIATE_TEST_SUITE_P(BothExternals, PdRender,
                         ::testing::Values(RenderCase{"selvan~", "selvan", selvanInlets},
                                           RenderCase{"korvid~", "korvid", korvidInlets}),
                         [](const ::testing::TestParamInfo<RenderCase>& info) {
                           return std::string(info.param.prefix);
                         });

// ---- the test voice ----

// sine~, a folder and a list entry only, loads from the test voices' folder
// and plays its samples (patches/render_sine.pd: 440 Hz, amplitude 0.5;
// none of them is -0, which tabwrite~ would store as +0).
TEST_F(PdTest, TheTestVoiceLoadsAndSounds) {
  const int frames = 4096;
  const std::string dir = freshDir("render_sine");
  const pdtest::CommandResult run = pdtest::runPdBatch("render_sine.pd", dir);
  expectCleanConsole(run, 1);
  const Audio pd = pdtest::readAudio(dir + "/sine_pd.wav");
  ASSERT_EQ(pd.error, "");
  ASSERT_EQ(pd.channels, 1);
  ASSERT_EQ(pd.frames(), frames);
  sinetest::expectSameBits(sinetest::expectedSamples(kRate, 440.0f, 0.5f, frames), pd.channel(0),
                           "Pure Data");
}

// ---- instances created, deleted and recreated while the chain runs ----

// patches/lifecycle.pd: every 8192 samples slot a is rebuilt (one selvan~,
// then two fresh ones, then none, then one), while one korvid~ in slot b runs
// throughout. Each generation records its own array.
TEST_F(PdTest, InstancesComeAndGoWhileDspRuns) {
  ASSERT_TRUE(haveMovra()) << "the movra command is not built";
  constexpr int kGeneration = 8192;
  const std::string dir = freshDir("lifecycle");
  const pdtest::CommandResult run = pdtest::runPdBatch("lifecycle.pd", dir);
  expectCleanConsole(run, 2);

  // The constants of the patch's sig~ objects; other inlets hold 0.
  const Audio selvan =
      movraRender("selvan~",
                  {"--in", "0=440", "--in", "1=1", "--in", "3=0.5", "--in", "4=1", "--in", "5=110",
                   "--in", "6=1", "--in", "9=300", "--in", "10=1"},
                  kGeneration, dir, "selvan_fresh");
  const Audio korvid =
      movraRender("korvid~",
                  {"--in", "1=5000", "--in", "2=0.5", "--in", "3=330", "--in", "4=1", "--in", "5=2",
                   "--in", "6=0.25", "--in", "7=2", "--in", "8=3", "--in", "9=5"},
                  4 * kGeneration, dir, "korvid_whole");
  ASSERT_EQ(selvan.frames(), kGeneration);
  ASSERT_EQ(korvid.frames(), 4 * kGeneration);

  // Every new selvan~ starts from a fresh state; the korvid~ that lives
  // through all of it is not disturbed by its neighbours coming and going.
  const struct {
    const char* file;
    const Audio& expected;
  } generations[] = {{"life_a1", selvan},
                     {"life_a2_0", selvan},
                     {"life_a2_1", selvan},
                     {"life_a3", selvan},
                     {"life_b1", korvid}};
  for (const auto& g : generations) {
    const Audio recorded = pdtest::readAudio(dir + "/" + g.file + ".wav");
    ASSERT_EQ(recorded.error, "") << g.file;
    EXPECT_EQ(recorded.frames(), g.expected.frames()) << g.file;
    expectSameSamples(g.expected.samples, recorded.samples, g.file);
  }
}

// ---- a voice in a subpatch whose [block~] sets another vector length ----

// A patch that runs korvid~ inside [pd voice] with [block~ N]: the floats
// and the tabplay~ of the input files start on one bang before the first
// block, and tabwrite~ records the first `frames` samples of the outlet.
std::string blockPatch(const std::vector<Inlet>& inlets, int block, int frames) {
  std::vector<std::string> top = {"#N canvas 0 50 700 500 12;"};
  std::vector<std::string> topLinks;
  auto addTop = [&](const std::string& line) {
    top.push_back(line);
    return int(top.size()) - 2;  // the canvas line is not an object
  };
  const int receive = addTop("#X obj 20 20 r pdtest;");
  const int trigger = addTop("#X obj 20 50 t b b b a;");
  const int dirStore = addTop("#X obj 20 300 symbol;");
  const int done =
      addTop("#X obj 20 270 delay " + std::to_string(frames + 2 * block + 64) + " 1 samp;");
  const int write = addTop("#X msg 20 330 write -bytes 4 \\$1/blk_pd.wav blk_rec;");
  const int filer = addTop("#X obj 20 360 soundfiler;");
  const int quit = addTop("#X msg 20 390 \\; pd quit;");
  const int start = addTop("#X msg 120 80 \\; pd dsp 1 \\; blkgo bang;");
  addTop("#X obj 400 20 array define blk_rec " + std::to_string(frames) + ";");
  auto link = [](std::vector<std::string>& links, int a, int outlet, int b, int inlet) {
    links.push_back("#X connect " + std::to_string(a) + " " + std::to_string(outlet) + " " +
                    std::to_string(b) + " " + std::to_string(inlet) + ";");
  };
  link(topLinks, receive, 0, trigger, 0);
  link(topLinks, trigger, 3, dirStore, 1);
  link(topLinks, trigger, 1, start, 0);
  link(topLinks, trigger, 0, done, 0);
  link(topLinks, done, 0, dirStore, 0);
  link(topLinks, dirStore, 0, write, 0);
  link(topLinks, write, 0, filer, 0);
  link(topLinks, filer, 0, quit, 0);

  std::vector<std::string> sub = {"#N canvas 0 0 700 500 voice 0;"};
  std::vector<std::string> subLinks;
  auto addSub = [&](const std::string& line) {
    sub.push_back(line);
    return int(sub.size()) - 2;
  };
  addSub("#X obj 500 20 block~ " + std::to_string(block) + ";");
  const int voice = addSub("#X obj 20 300 korvid~;");
  const int record = addSub("#X obj 20 350 tabwrite~ blk_rec;");
  const int go = addSub("#X obj 20 20 r blkgo;");
  link(subLinks, voice, 0, record, 0);
  link(subLinks, go, 0, record, 0);
  for (const Inlet& inlet : inlets) {
    const std::string k = std::to_string(inlet.index);
    const std::string x = std::to_string(20 + 45 * inlet.index);
    int source;
    if (inlet.signal) {
      const std::string array = "blk_in" + k;
      addTop("#X obj 400 " + std::to_string(60 + 30 * inlet.index) + " array define " + array +
             ";");
      const int read = addTop("#X msg 400 " + std::to_string(75 + 30 * inlet.index) +
                              " read -resize \\$1/blk_in" + k + ".wav " + array + ";");
      const int reader =
          addTop("#X obj 600 " + std::to_string(75 + 30 * inlet.index) + " soundfiler;");
      link(topLinks, trigger, 3, read, 0);
      link(topLinks, read, 0, reader, 0);
      source = addSub("#X obj " + x + " 200 tabplay~ " + array + ";");
    } else {
      source = addSub("#X msg " + x + " 200 " + inlet.value + ";");
    }
    link(subLinks, go, 0, source, 0);
    link(subLinks, source, 0, voice, inlet.index);
  }
  std::string text;
  for (const std::string& line : top) text += line + "\n";
  for (const std::string& line : sub) text += line + "\n";
  for (const std::string& line : subLinks) text += line + "\n";
  text += "#X restore 20 150 pd voice;\n";
  for (const std::string& line : topLinks) text += line + "\n";
  return text;
}

// On x86 and 32-bit Arm, tabwrite~ stores a sample whose exponent is very
// small or very large (bits 30 and 29 equal, PD_BIGORSMALL in m_pd.h) as +0,
// so -0 is recorded as +0; m_pd.h makes that test 0 elsewhere (aarch64),
// where every sample is stored as it is.
float asTabwriteStores(float v) {
#if defined(__i386__) || defined(__x86_64__) || defined(__arm__)
  const std::uint32_t bits = bitsOf(v) & 0x60000000u;
  return (bits == 0 || bits == 0x60000000u) ? 0.0f : v;
#else
  return v;
#endif
}

// Pd hands the glue the subpatch's vector length; any length gives what
// movra renders at that vector length. Notes start in mid-block.
TEST_F(PdTest, AVoiceInABlockSubpatchEqualsMovraRenderAtThatVectorLength) {
  ASSERT_TRUE(haveMovra()) << "the movra command is not built";
  constexpr int kFrames = 10000;
  const std::vector<Inlet> inlets = {
      {0, nullptr,
       steps({{0, 1.0f}, {37, 0.0f}, {2001, 1.0f}, {2030, 0.0f}, {7777, 1.0f}, {7800, 0.0f}})},
      {1, "3000", nullptr},
      {2, "0.75", nullptr},
      {3, "330", nullptr},
      {4, "1", nullptr},
      {5, "4", nullptr},
      {6, "0.5", nullptr},
      {7, "1.5", nullptr},
      {8, nullptr, steps({{0, 3.0f}, {2030, 7.0f}, {7800, 0.0f}})},
      {9, "6", nullptr},
  };
  for (const int block : {1, 8, 256, 2048}) {
    SCOPED_TRACE("block~ " + std::to_string(block));
    const std::string dir = freshDir("block_" + std::to_string(block));
    const std::vector<std::string> options = prepareInputs(inlets, "blk", dir, kFrames);
    const std::string patch = dir + "/block.pd";
    std::FILE* f = std::fopen(patch.c_str(), "w");
    ASSERT_NE(f, nullptr) << patch;
    const std::string text = blockPatch(inlets, block, kFrames);
    std::fputs(text.c_str(), f);
    std::fclose(f);

    const pdtest::CommandResult run = pdtest::runPdPatch(patch, dir);
    expectCleanConsole(run, 1);
    const Audio pd = pdtest::readAudio(dir + "/blk_pd.wav");
    ASSERT_EQ(pd.error, "");
    ASSERT_EQ(pd.frames(), kFrames);

    Audio expected = movraRender("korvid~", options, kFrames, dir, "movra", block);
    ASSERT_EQ(expected.error, "");
    ASSERT_EQ(expected.frames(), kFrames);
    for (float& v : expected.samples) v = asTabwriteStores(v);
    expectSameSamples(expected.samples, pd.samples, "korvid~ in block~ " + std::to_string(block));
  }
}

// ---- vectors shared between an inlet and an outlet ----

// Pure Data gives the outlet of each test external the vector of its inlet.
// The processor is not alias-safe: declared so, the bridge computes into a
// private vector and the output is input minus the block's first input
// (0, 1, 2, ...); declared alias-safe, the bridge passes the shared vector
// on, and the output shows it (0, then input minus 0: 2, 3, ...).
TEST_F(PdTest, ABindingThatIsNotAliasSafeKeepsItsOutputsApartAndAnAliasSafeOneDoesNot) {
  const std::string dir = freshDir("alias");
  const pdtest::CommandResult run = pdtest::runPdBatch("alias.pd", dir);
  expectCleanConsole(run, 2);
  std::vector<float> separate(64), shared(64);
  for (int i = 0; i < 64; ++i) {
    separate[std::size_t(i)] = float(i);
    shared[std::size_t(i)] = i == 0 ? 0.0f : float(i + 1);
  }
  const Audio unsafe = pdtest::readAudio(dir + "/alias_unsafe.wav");
  ASSERT_EQ(unsafe.error, "");
  ASSERT_EQ(unsafe.frames(), 64);
  expectSameSamples(separate, unsafe.samples, "aliasunsafe~");
  const Audio safe = pdtest::readAudio(dir + "/alias_safe.wav");
  ASSERT_EQ(safe.error, "");
  ASSERT_EQ(safe.frames(), 64);
  expectSameSamples(shared, safe.samples, "aliassafe~");
}

// ---- private output vectors that cannot be allocated ----

// Refusing pd's allocations needs a preloaded shim (LD_PRELOAD), which
// Windows has no form of.
#ifndef _WIN32

// How many console lines end with `text`.
int countLinesEndingWith(const std::string& console, const std::string& text) {
  int count = 0;
  std::size_t start = 0;
  while (start < console.size()) {
    std::size_t end = console.find('\n', start);
    if (end == std::string::npos) end = console.size();
    count +=
        end - start >= text.size() && console.compare(end - text.size(), text.size(), text) == 0;
    start = end + 1;
  }
  return count;
}

// What one phase of patches/nomemory.pd records from aliaswide~'s outlet 0.
enum class Heard { kSilence, kOutput };

struct RefusalCase {
  const char* name;
  int callocsRefused;   // the first allocations at 64 samples
  int reallocsRefused;  // the first resizes to 128 samples
  Heard phases[5];      // a, b, c at 64 samples; d, e at 128
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class PdRefusal : public PdTest, public ::testing::WithParamInterface<RefusalCase> {};

// aliaswide~ gets its inlet's vector as outlet 0's, so its outputs are
// computed into private vectors, which the shim refuses to allocate for some
// of the DSP compiles of patches/nomemory.pd. While the allocation fails the
// outlet is silent (+0 by bits, not the inlet's ramp), the failure is posted
// once per compile, and the first compile that gets the memory sounds right
// again: input minus the block's first input, 0, 1, 2, ... in every block. A
// block kept through a refused resize is not lost: when the subpatch is
// cleared, no block of the refused sizes is still held.
TEST_P(PdRefusal, OutletsAreSilentWhileTheirVectorsCannotBeAllocated) {
  ASSERT_FALSE(std::string(PD_REFUSING_EXECUTABLE).empty());
  const RefusalCase& c = GetParam();
  const int outputs = aliastest::widedsp::kOutputs;
  const std::string bytesAt64 = std::to_string(outputs * sizeof(float) * 64);
  const std::string bytesAt128 = std::to_string(outputs * sizeof(float) * 128);
  const std::string dir = freshDir(std::string("nomemory_") + c.name);
  const pdtest::CommandResult run =
      pdtest::runPdBatchRefusing("nomemory.pd", dir,
                                 bytesAt64 + ":" + std::to_string(c.callocsRefused) + "," +
                                     bytesAt128 + ":" + std::to_string(c.reallocsRefused));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(
      countLinesEndingWith(run.output, "aliaswide~: no memory for its output vectors: silent"),
      c.callocsRefused + c.reallocsRefused)
      << run.output;
  EXPECT_EQ(pdtest::countLines(run.output, "alloc shim: refused calloc of " + bytesAt64 + " bytes"),
            c.callocsRefused)
      << run.output;
  EXPECT_EQ(
      pdtest::countLines(run.output, "alloc shim: refused realloc of " + bytesAt128 + " bytes"),
      c.reallocsRefused)
      << run.output;
  EXPECT_EQ(pdtest::countLines(run.output, "alloc shim: 0 blocks of the refused sizes held"), 1)
      << run.output;

  const Audio recorded = pdtest::readAudio(dir + "/nomemory.wav");
  ASSERT_EQ(recorded.error, "");
  ASSERT_EQ(recorded.channels, 5);
  ASSERT_EQ(recorded.frames(), 256);
  for (int phase = 0; phase < 5; ++phase) {
    const int block = phase < 3 ? 64 : 128;
    std::vector<float> expected(256);
    for (int i = 0; i < 256; ++i) {
      expected[std::size_t(i)] = c.phases[phase] == Heard::kSilence ? 0.0f : float(i % block);
    }
    expectSameSamples(expected, recorded.channel(phase), std::string("phase ") + "abcde"[phase]);
  }
}

constexpr Heard kSilent = Heard::kSilence;
constexpr Heard kHeard = Heard::kOutput;

INSTANTIATE_TEST_SUITE_P(
    AliasWide, PdRefusal,
    ::testing::Values(
        RefusalCase{"nothing_refused", 0, 0, {kHeard, kHeard, kHeard, kHeard, kHeard}},
        // The first two allocations and the first resize.
        RefusalCase{"allocation_and_resize", 2, 1, {kSilent, kSilent, kHeard, kSilent, kHeard}},
        // Both resizes: the block of 64 samples is kept throughout, then freed.
        RefusalCase{"resize_only", 0, 2, {kHeard, kHeard, kHeard, kSilent, kSilent}}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

#endif  // _WIN32

// ---- what the externals export and import ----

// ELF's dynamic symbols; the Windows DLLs' export and import tables are
// checked with objdump by tests/symbols.
#ifndef _WIN32

// Only the setup entry is exported. Pure Data's functions are imported by
// their own names; the host interface's names that Pure Data lacks are not
// left to the loader (the bridge defines them under names of its own), and
// nothing is looked up by name at run time.
TEST(PdExternalSymbols, ExportOnlyTheEntryAndImportPureDatasFunctionsByTheirNames) {
  ASSERT_FALSE(std::string(NM_EXECUTABLE).empty()) << "no nm program was found when configuring";
  const struct {
    const char* path;
    const char* entry;
  } externals[] = {{SELVAN_PD, "selvan_tilde_setup"}, {KORVID_PD, "korvid_tilde_setup"}};
  const std::string dir = freshDir("symbols");
  for (const auto& e : externals) {
    const pdtest::CommandResult defined =
        pdtest::runCommand(shellQuoted(NM_EXECUTABLE) +
                               " -D --defined-only --format=just-symbols " + shellQuoted(e.path),
                           dir);
    ASSERT_EQ(defined.status, 0) << defined.output;
    EXPECT_EQ(defined.output, std::string(e.entry) + "\n") << e.path;

    const pdtest::CommandResult undefined =
        pdtest::runCommand(shellQuoted(NM_EXECUTABLE) +
                               " -D --undefined-only --format=just-symbols " + shellQuoted(e.path),
                           dir);
    ASSERT_EQ(undefined.status, 0) << undefined.output;
    const std::string imports = "\n" + undefined.output;
    auto imported = [&](const std::string& name) {
      return imports.find("\n" + name + "\n") != std::string::npos;
    };
    for (const char* name : {"post", "outlet_new", "dsp_addv", "sys_getsr", "class_new"}) {
      EXPECT_TRUE(imported(name)) << e.path << " does not import Pure Data's " << name;
    }
    for (const char* name : {"setup", "addmess", "newobject", "z_dsp_setup", "z_dsp_free",
                             "z_add_signalmethod", "dlsym", "main"}) {
      EXPECT_FALSE(imported(name)) << e.path << " leaves " << name << " to the loader";
    }
    EXPECT_EQ(imports.find("movra"), std::string::npos) << e.path << ": " << undefined.output;
  }
}

#endif  // _WIN32

}  // namespace
