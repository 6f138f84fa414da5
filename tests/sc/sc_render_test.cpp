// Both voices rendered by scsynth in non-real-time mode, compared sample by
// sample, by bit pattern, with the processor run directly on the same inputs.
// Inputs the server makes itself (oscillators, buffer playback) are recorded
// on further channels of the same render and given to the processor as they
// are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/sc/processor_run.h"
#include "tests/sc/same_bits.h"
#include "tests/sc/score_file.h"
#include "tests/sc/scsynth_run.h"
#include "tests/sc/synthdef_file.h"
#include "tests/voices/sine/sine_expected.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace sctest {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kSubnormal = 1e-40f;
constexpr int kNode = 1000;

struct Voice {
  const char* name;  // the unit generator
  std::vector<float> (*run)(int rate, const Inputs& in, int block);
  std::array<float, 11> constants;  // a playing voice
  int freq;                         // the carrier frequency input
  int amp;                          // an amplitude input
  int reset;                        // korvid's reset, -1 for selvan
};

const Voice kSelvan{"Selvan",
                    processorOutput<selvan::mydsp>,
                    {220.0f, 1.0f, 5.0f, 0.5f, 1.0f, 110.0f, 1.0f, 0.5f, 0.25f, 200.0f, 1.0f},
                    selvan::kCarFreq,
                    selvan::kAmp,
                    -1};
const Voice kKorvid{"Korvid",
                    processorOutput<korvid::mydsp>,
                    {0.0f, 11025.0f, 0.5f, 330.0f, 1.0f, 4.0f, 0.5f, 2.0f, 4.0f, 3.0f, 0.0f},
                    korvid::kCarrier,
                    korvid::kAmplitude,
                    korvid::kReset};

std::string caseName(const std::string& s) {
  std::string out;
  for (char c : s) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

std::string currentTestDir() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return freshDir(caseName(std::string(info->test_suite_name()) + "_" + info->name()));
}

// Scores: the definition and the synth at 0, a last bundle after `frames`
// samples and two more blocks, so the render holds at least `frames` samples.
Score startScore(const SynthDef& def, const std::vector<Message>& before = {}) {
  Score score;
  std::vector<Message> first = before;
  first.push_back(defRecv(def.bytes()));
  first.push_back(synthNew("voice", kNode));
  score.at(0.0, first);
  return score;
}

void endScore(Score& score, long frames, const Render& r) {
  score.at(double(frames + 2 * r.blockSize) / r.rate, {Message("/n_free").i(kNode)});
}

// The voice unit with the given inputs, its output on channel 0.
Input voiceUnit(SynthDef& def, const Voice& v, const std::vector<Input>& inputs) {
  return def.unit(v.name, kAudio, inputs);
}

std::vector<Input> constantInputs(SynthDef& def, const std::array<float, 11>& values) {
  std::vector<Input> inputs;
  for (float value : values) inputs.push_back(def.constant(value));
  return inputs;
}

// Renders and checks the run; `frames` samples of every channel.
Audio render(const std::string& dir, const Score& score, const Render& r, long frames) {
  const std::string path = dir + "/score.osc";
  EXPECT_TRUE(score.write(path)) << path;
  const RenderResult result = renderScore(path, dir, r);
  EXPECT_EQ(result.run.status, 0) << result.run.output;
  for (const char* problem : {"not installed", "ERROR", "FAILURE", "alloc failed", "silent"}) {
    EXPECT_EQ(result.run.output.find(problem), std::string::npos) << result.run.output;
  }
  EXPECT_EQ(result.audio.error, "");
  EXPECT_EQ(result.audio.channels, r.channels);
  EXPECT_EQ(result.audio.rate, r.rate);
  EXPECT_GE(result.audio.frames(), frames);
  Audio audio = result.audio;
  if (audio.frames() > frames) audio.samples.resize(size_t(frames * audio.channels));
  return audio;
}

// A render that would pass on silence proves nothing.
void expectSound(const std::vector<float>& samples, double least = 1.0) {
  double energy = 0.0;
  for (float s : samples) energy += std::isfinite(s) ? double(s) * s : 0.0;
  EXPECT_GT(energy, least) << "the voice stayed (nearly) silent";
}

// --- constant inputs, every server rate and block size ----------------------

struct ConstantCase {
  const Voice* voice;
  int rate;
  int block;
};

class SCConstantInputs : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(SCConstantInputs, EqualTheProcessorAtTheServersRate) {
  const ConstantCase& c = GetParam();
  const Render r{c.rate, c.block, 1};
  const long frames = c.rate / 2;
  SynthDef def("voice");
  def.out({voiceUnit(def, *c.voice, constantInputs(def, c.voice->constants))});
  Score score = startScore(def);
  endScore(score, frames, r);
  const Audio audio = render(currentTestDir(), score, r, frames);
  const std::vector<float> expected =
      c.voice->run(c.rate, heldInputs(c.voice->constants, frames), c.block);
  expectSameBits(expected, audio.channel(0));
  expectSound(audio.channel(0));
}

std::vector<ConstantCase> constantCases() {
  std::vector<ConstantCase> cases;
  for (const Voice* v : {&kSelvan, &kKorvid}) {
    for (int rate : {22050, 44100, 48000, 96000}) {
      for (int block : {1, 64, 256}) cases.push_back({v, rate, block});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, SCConstantInputs, ::testing::ValuesIn(constantCases()),
                         [](const auto& info) {
                           return std::string(info.param.voice->name) + "_" +
                                  std::to_string(info.param.rate) + "Hz_block" +
                                  std::to_string(info.param.block);
                         });

// --- inputs at audio rate and at control rate, per block size ----------------

struct BlockCase {
  const Voice* voice;
  int block;
};

std::vector<BlockCase> blockCases() {
  std::vector<BlockCase> cases;
  for (const Voice* v : {&kSelvan, &kKorvid}) {
    for (int block : {1, 64, 256}) cases.push_back({v, block});
  }
  return cases;
}

std::string blockCaseName(const testing::TestParamInfo<BlockCase>& info) {
  return std::string(info.param.voice->name) + "_block" + std::to_string(info.param.block);
}

class SCAudioRateInputs : public ::testing::TestWithParam<BlockCase> {};

// The carrier frequency and the amplitude come from oscillators, korvid's
// reset from a pulse that starts a note four times a second.
TEST_P(SCAudioRateInputs, FromOtherUnitGenerators) {
  const BlockCase& c = GetParam();
  const Voice& v = *c.voice;
  const Render r{44100, c.block, v.reset >= 0 ? 4 : 3};
  const long frames = 44100;
  SynthDef def("voice");
  std::vector<Input> inputs = constantInputs(def, v.constants);
  const Input sine = def.unit("SinOsc", kAudio, {def.constant(3.0f), def.constant(0.0f)});
  const Input freq =
      def.unit("MulAdd", kAudio, {sine, def.constant(100.0f), def.constant(v.constants[v.freq])});
  const Input amp = def.unit("LFSaw", kAudio, {def.constant(1.5f), def.constant(0.0f)});
  inputs[v.freq] = freq;
  inputs[v.amp] = amp;
  std::vector<Input> channels{Input{}, freq, amp};
  if (v.reset >= 0) {
    const Input pulse =
        def.unit("LFPulse", kAudio, {def.constant(4.0f), def.constant(0.0f), def.constant(0.02f)});
    inputs[v.reset] = pulse;
    channels.push_back(pulse);
  }
  channels[0] = voiceUnit(def, v, inputs);
  def.out(channels);
  Score score = startScore(def);
  endScore(score, frames, r);
  const Audio audio = render(currentTestDir(), score, r, frames);

  Inputs in = heldInputs(v.constants, frames);
  in[v.freq] = audio.channel(1);
  in[v.amp] = audio.channel(2);
  if (v.reset >= 0) in[v.reset] = audio.channel(3);
  expectSameBits(v.run(r.rate, in, c.block), audio.channel(0));
  expectSound(audio.channel(0));
}

// The amplitude input comes from an oscillator that nothing else reads, so
// the server may give the voice's output the same memory as that input. An
// identical oscillator, recorded, tells what it held.
TEST_P(SCAudioRateInputs, OutputSharingAnInputsMemory) {
  const BlockCase& c = GetParam();
  const Voice& v = *c.voice;
  const Render r{44100, c.block, 2};
  const long frames = 22050;
  SynthDef def("voice");
  std::vector<Input> inputs = constantInputs(def, v.constants);
  const std::vector<Input> sineInputs{def.constant(7.0f), def.constant(0.5f)};
  const Input recorded = def.unit("SinOsc", kAudio, sineInputs);
  inputs[v.amp] = def.unit("SinOsc", kAudio, sineInputs);
  def.out({voiceUnit(def, v, inputs), recorded});
  Score score = startScore(def);
  endScore(score, frames, r);
  const Audio audio = render(currentTestDir(), score, r, frames);

  Inputs in = heldInputs(v.constants, frames);
  in[v.amp] = audio.channel(1);
  expectSameBits(v.run(r.rate, in, c.block), audio.channel(0));
  expectSound(audio.channel(0));
}

INSTANTIATE_TEST_SUITE_P(Blocks, SCAudioRateInputs, ::testing::ValuesIn(blockCases()),
                         blockCaseName);

// Inputs that are synth controls (control rate), set while the synth runs.
// A command stamped inside a block takes effect from that block's first
// sample; the voice holds each value through the block.
class SCControlRateInputs : public ::testing::TestWithParam<BlockCase> {};

struct Setting {
  long block;  // the block in which the new value arrives
  int input;
  float value;
};

TEST_P(SCControlRateInputs, HeldThroughEachBlock) {
  const BlockCase& c = GetParam();
  const Voice& v = *c.voice;
  const Render r{44100, c.block, 1};
  const long blocks = c.block == 1 ? 4000 : 120;
  const long frames = blocks * c.block;
  // Every input is a control; some change several times, some block to block.
  SynthDef def("voice");
  std::vector<Input> inputs;
  for (int k = 0; k < 11; ++k)
    inputs.push_back(def.control("in" + std::to_string(k), v.constants[k]));
  def.out({voiceUnit(def, v, inputs)});

  std::vector<Setting> settings;
  const long step = blocks / 20;
  for (long i = 1; i < 20; ++i) {
    settings.push_back({i * step, v.freq, v.constants[v.freq] * (1.0f + 0.05f * float(i))});
    settings.push_back({i * step + 1, v.amp, 0.1f + 0.02f * float(i)});
  }
  if (v.reset >= 0) {
    settings.push_back({5 * step, v.reset, 1.0f});
    settings.push_back({5 * step + 2, v.reset, 0.0f});
  }
  // Sort by block, keeping the order of settings within one block.
  std::stable_sort(settings.begin(), settings.end(),
                   [](const Setting& a, const Setting& b) { return a.block < b.block; });

  Score score = startScore(def);
  for (const Setting& s : settings) {
    score.at((double(s.block * c.block) + 0.5 * c.block) / r.rate,
             {nodeSet(kNode, "in" + std::to_string(s.input), s.value)});
  }
  endScore(score, frames, r);
  const Audio audio = render(currentTestDir(), score, r, frames);

  Inputs in = heldInputs(v.constants, frames);
  for (const Setting& s : settings) {
    for (long i = s.block * c.block; i < frames; ++i) in[s.input][size_t(i)] = s.value;
  }
  expectSameBits(v.run(r.rate, in, c.block), audio.channel(0));
  expectSound(audio.channel(0));
}

// A held input is refilled when its value's bits change, even where the
// values compare equal or unordered: zero and negative zero, and NaNs that
// differ in sign or payload. The amplitude passes each sign and payload to
// the output.
TEST_P(SCControlRateInputs, RefilledWhenOnlyTheBitsChange) {
  const BlockCase& c = GetParam();
  const Voice& v = *c.voice;
  const Render r{44100, c.block, 1};
  const long blocks = c.block == 1 ? 2000 : 100;
  const long frames = blocks * c.block;
  SynthDef def("voice");
  std::vector<Input> inputs = constantInputs(def, v.constants);
  inputs[v.amp] = def.control("amp", v.constants[v.amp]);
  def.out({voiceUnit(def, v, inputs)});

  auto fromBits = [](uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  };
  const float values[] = {0.0f,
                          -0.0f,
                          0.0f,
                          -0.0f,
                          fromBits(0x7FC00000u),
                          fromBits(0x7FC00123u),
                          fromBits(0xFFC00123u),
                          fromBits(0x7FC00000u),
                          0.25f};
  const long step = blocks / 10;
  Score score = startScore(def);
  Inputs in = heldInputs(v.constants, frames);
  long block = step;
  for (float value : values) {
    score.at((double(block * c.block) + 0.5 * c.block) / r.rate, {nodeSet(kNode, "amp", value)});
    for (long i = block * c.block; i < frames; ++i) in[v.amp][size_t(i)] = value;
    block += step;
  }
  endScore(score, frames, r);
  const Audio audio = render(currentTestDir(), score, r, frames);
  expectSameBits(v.run(r.rate, in, c.block), audio.channel(0));
  expectSound(audio.channel(0), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SCControlRateInputs, ::testing::ValuesIn(blockCases()),
                         blockCaseName);

// --- instances ------------------------------------------------------------------

// Synths of one voice that start and end while others play, each on a bus
// of its own: every one is the processor from its first block, silent
// before and after, and none disturbs another.
class SCInstances : public ::testing::TestWithParam<const Voice*> {};

TEST_P(SCInstances, StartAndEndMidRenderWithTheirOwnState) {
  const Voice& v = *GetParam();
  const Render r{48000, 64, 3};
  const long blocks = 200;
  const long frames = blocks * r.blockSize;
  SynthDef def("voice");
  const Input bus = def.control("out", 0.0f);
  def.out(bus, {voiceUnit(def, v, constantInputs(def, v.constants))});

  struct Life {
    int node;
    long first, end;  // blocks [first, end) sound
  };
  const Life lives[] = {{1001, 0, blocks}, {1002, 37, blocks}, {1003, 10, 150}};
  auto mid = [&](long block) { return (double(block * r.blockSize) + 0.5 * r.blockSize) / r.rate; };
  Score score;
  score.at(0.0, {defRecv(def.bytes()), synthNew("voice", 1001).s("out").f(0.0f)});
  score.at(mid(10), {synthNew("voice", 1003).s("out").f(2.0f)});
  score.at(mid(37), {synthNew("voice", 1002).s("out").f(1.0f)});
  score.at(mid(150), {Message("/n_free").i(1003)});
  score.at(double(frames + 2 * r.blockSize) / r.rate, {Message("/n_free").i(1001)});
  const Audio audio = render(currentTestDir(), score, r, frames);

  for (int c = 0; c < 3; ++c) {
    const Life& life = lives[c];
    const long first = life.first * r.blockSize, end = life.end * r.blockSize;
    const std::vector<float> playing = v.run(r.rate, heldInputs(v.constants, end - first), 64);
    std::vector<float> expected(size_t(frames), 0.0f);
    std::copy(playing.begin(), playing.end(), expected.begin() + first);
    SCOPED_TRACE("synth " + std::to_string(life.node));
    expectSameBits(expected, audio.channel(c));
  }
}

// A synth paused with /n_run and resumed: the server skips its calc
// function meanwhile, so the voice goes on from where it stopped, silent
// while paused.
TEST_P(SCInstances, PausedAndResumedGoOnWhereTheyStopped) {
  const Voice& v = *GetParam();
  const Render r{44100, 64, 1};
  const long blocks = 200, pause = 50, resume = 90;
  const long frames = blocks * r.blockSize;
  SynthDef def("voice");
  def.out({voiceUnit(def, v, constantInputs(def, v.constants))});
  auto mid = [&](long block) { return (double(block * r.blockSize) + 0.5 * r.blockSize) / r.rate; };
  Score score = startScore(def);
  score.at(mid(pause), {Message("/n_run").i(kNode).i(0)});
  score.at(mid(resume), {Message("/n_run").i(kNode).i(1)});
  endScore(score, frames, r);
  const Audio audio = render(currentTestDir(), score, r, frames);

  const long played = (blocks - (resume - pause)) * r.blockSize;
  const std::vector<float> playing = v.run(r.rate, heldInputs(v.constants, played), r.blockSize);
  std::vector<float> expected(size_t(frames), 0.0f);
  const auto pauseAt = playing.begin() + pause * r.blockSize;
  std::copy(playing.begin(), pauseAt, expected.begin());
  std::copy(pauseAt, playing.end(), expected.begin() + resume * r.blockSize);
  expectSameBits(expected, audio.channel(0));
}

// More synths than the server's real-time memory holds, started at once,
// each on a channel of its own, with every input held (so each unit asks for
// the most memory): the server runs on; a unit whose memory ran out is
// silent, and every other synth is the processor.
TEST_P(SCInstances, RealTimeMemoryRunningOut) {
  const Voice& v = *GetParam();
  Render r{44100, 256, 40};
  r.realTimeMemoryKB = 256;
  const long frames = 20 * r.blockSize;
  SynthDef def("voice");
  const Input bus = def.control("out", 0.0f);
  std::vector<Input> inputs;
  for (int k = 0; k < 11; ++k)
    inputs.push_back(def.control("in" + std::to_string(k), v.constants[k]));
  def.out(bus, {voiceUnit(def, v, inputs)});
  Score score;
  std::vector<Message> start{defRecv(def.bytes())};
  for (int c = 0; c < r.channels; ++c)
    start.push_back(synthNew("voice", kNode + c).s("out").f(float(c)));
  score.at(0.0, start);
  std::vector<Message> end;
  for (int c = 0; c < r.channels; ++c) end.push_back(Message("/n_free").i(kNode + c));
  score.at(double(frames + 2 * r.blockSize) / r.rate, end);
  const std::string dir = currentTestDir();
  ASSERT_TRUE(score.write(dir + "/score.osc"));
  const RenderResult result = renderScore(dir + "/score.osc", dir, r);
  ASSERT_EQ(result.run.status, 0) << result.run.output;
  ASSERT_EQ(result.audio.channels, r.channels) << result.run.output;
  ASSERT_GE(result.audio.frames(), frames);
  EXPECT_NE(result.run.output.find("alloc failed"), std::string::npos) << result.run.output;

  std::vector<float> expected = v.run(r.rate, heldInputs(v.constants, frames), r.blockSize);
  int sounding = 0, silent = 0;
  for (int c = 0; c < r.channels; ++c) {
    std::vector<float> got = result.audio.channel(c);
    got.resize(size_t(frames));
    SCOPED_TRACE("synth " + std::to_string(kNode + c));
    if (std::all_of(got.begin(), got.end(), [](float x) { return bitsOf(x) == 0; })) {
      ++silent;
      continue;
    }
    ++sounding;
    expectSameBits(expected, got);
  }
  EXPECT_GT(sounding, 0);
  EXPECT_GT(silent, 0);
}

INSTANTIATE_TEST_SUITE_P(BothVoices, SCInstances, ::testing::Values(&kSelvan, &kKorvid),
                         [](const auto& info) { return std::string(info.param->name); });

// --- malformed synth definitions --------------------------------------------

// A synth definition may declare the unit with no output or with two. The
// server does not check that against the unit generator; the unit refuses to
// run with one line, and leaves every output it has silent, while the synth's
// other units play.
class SCMisdeclaredOutputs : public ::testing::TestWithParam<const Voice*> {};

TEST_P(SCMisdeclaredOutputs, RefusedWithOneLine) {
  const Voice& v = *GetParam();
  const Render r{44100, 64, 3};
  const long frames = 64 * 64;
  SynthDef def("voice");
  def.unit(v.name, kAudio, constantInputs(def, v.constants), 0);
  const Input two = def.unit(v.name, kAudio, constantInputs(def, v.constants), 2);
  const Input sine = def.unit("SinOsc", kAudio, {def.constant(330.0f), def.constant(0.0f)});
  def.out({sine, two, SynthDef::output(two, 1)});
  Score score = startScore(def);
  endScore(score, frames, r);
  const std::string dir = currentTestDir();
  ASSERT_TRUE(score.write(dir + "/score.osc"));
  const RenderResult result = renderScore(dir + "/score.osc", dir, r);
  ASSERT_EQ(result.run.status, 0) << result.run.output;
  ASSERT_EQ(result.audio.channels, r.channels) << result.run.output;
  ASSERT_GE(result.audio.frames(), frames);
  const std::string line = std::string(v.name) + ": runs at audio rate";
  const size_t first = result.run.output.find(line);
  ASSERT_NE(first, std::string::npos) << result.run.output;
  const size_t second = result.run.output.find(line, first + 1);
  ASSERT_NE(second, std::string::npos) << result.run.output;
  EXPECT_EQ(result.run.output.find(line, second + 1), std::string::npos) << result.run.output;
  for (int c = 1; c < 3; ++c) {
    const std::vector<float> out = result.audio.channel(c);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float x) { return bitsOf(x) == 0; }))
        << "output " << c - 1 << " of the unit with two";
  }
  expectSound(result.audio.channel(0));
}

INSTANTIATE_TEST_SUITE_P(BothVoices, SCMisdeclaredOutputs, ::testing::Values(&kSelvan, &kKorvid),
                         [](const auto& info) { return std::string(info.param->name); });

// --- bad input ----------------------------------------------------------------

// Not-a-number, infinities, huge values and subnormals, from a buffer played
// back at audio rate into the carrier frequency and the amplitude, and as
// controls set on the frequency inputs; every sample equals the processor's,
// and the output is finite again from the first clean sample on.
class SCBadInputs : public ::testing::TestWithParam<BlockCase> {};

TEST_P(SCBadInputs, NoCrashAndRecoveryOnTheFirstCleanSample) {
  const BlockCase& c = GetParam();
  const Voice& v = *c.voice;
  const Render r{44100, c.block, 3};
  const long frames = 16384;
  const long clean = 8192;  // every input is clean from here on
  const std::string dir = currentTestDir();

  std::vector<float> freqData(size_t(frames), v.constants[v.freq]);
  std::vector<float> ampData(size_t(frames), v.constants[v.amp]);
  const float bad[] = {kNaN, kInf, -kInf, kMax, -kMax, 1e30f, -1e30f, kSubnormal, -kSubnormal};
  for (long i = 100; i < clean; ++i) {
    if (i % 7 == 0) freqData[size_t(i)] = bad[(i / 7) % 9];
    if (i % 5 == 0) ampData[size_t(i)] = bad[(i / 5) % 9];
    if (i % 11 == 0) ampData[size_t(i)] = kSubnormal;
  }
  ASSERT_TRUE(writeFloatWav(dir + "/freq.wav", freqData, r.rate));
  ASSERT_TRUE(writeFloatWav(dir + "/amp.wav", ampData, r.rate));

  SynthDef def("voice");
  // Controls first: the two frequency-side inputs that are not played back.
  const int otherFreq = v.reset >= 0 ? int(korvid::kCarrierScale) : int(selvan::kModFreq);
  const Input control = def.control("other", v.constants[otherFreq]);
  std::vector<Input> inputs = constantInputs(def, v.constants);
  inputs[otherFreq] = control;
  const Input phase = def.unit("Phasor", kAudio,
                               {def.constant(0.0f), def.constant(1.0f), def.constant(0.0f),
                                def.constant(float(frames) * 4.0f), def.constant(0.0f)});
  auto play = [&](int buffer) {
    return def.unit("BufRd", kAudio,
                    {def.constant(float(buffer)), phase, def.constant(0.0f), def.constant(1.0f)});
  };
  const Input freq = play(0);
  const Input amp = play(1);
  inputs[v.freq] = freq;
  inputs[v.amp] = amp;
  def.out({voiceUnit(def, v, inputs), freq, amp});

  Score score = startScore(
      def, {bufferAllocRead(0, dir + "/freq.wav"), bufferAllocRead(1, dir + "/amp.wav")});
  // The control goes bad block after block, then clean before `clean`.
  const long firstBlock = 200 / c.block + 1;
  const long lastBlock = (clean - 1) / c.block - 1;
  std::vector<std::pair<long, float>> settings;
  for (long b = firstBlock, j = 0; b < lastBlock; b += std::max<long>(1, 512 / c.block), ++j) {
    settings.push_back({b, bad[j % 9]});
  }
  settings.push_back({lastBlock, v.constants[otherFreq]});
  for (const auto& [block, value] : settings) {
    score.at((double(block * c.block) + 0.5 * c.block) / r.rate, {nodeSet(kNode, "other", value)});
  }
  endScore(score, frames, r);
  const Audio audio = render(dir, score, r, frames);

  Inputs in = heldInputs(v.constants, frames);
  in[v.freq] = audio.channel(1);
  in[v.amp] = audio.channel(2);
  for (const auto& [block, value] : settings) {
    for (long i = block * c.block; i < frames; ++i) in[otherFreq][size_t(i)] = value;
  }
  expectSameBits(v.run(r.rate, in, c.block), audio.channel(0));
  const std::vector<float> out = audio.channel(0);
  long firstClean = std::max(clean, (lastBlock + 1) * c.block);
  for (long i = firstClean; i < frames; ++i) {
    ASSERT_TRUE(std::isfinite(out[size_t(i)])) << "sample " << i << " after clean input";
  }
  expectSound(std::vector<float>(out.begin() + firstClean, out.end()), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SCBadInputs,
                         ::testing::Values(BlockCase{&kSelvan, 1}, BlockCase{&kSelvan, 64},
                                           BlockCase{&kKorvid, 1}, BlockCase{&kKorvid, 64}),
                         blockCaseName);

// --- the test voice -----------------------------------------------------------

// Sine, a folder and a list entry only, renders in the server from the test
// voices' plug-in folder.
TEST(SCTestVoice, SineRendersItsSamples) {
  const Render r{48000, 64, 1};
  const long frames = 4800;
  SynthDef def("voice");
  def.out({def.unit("Sine", kAudio, {def.constant(440.0f), def.constant(0.5f)})});
  Score score = startScore(def);
  endScore(score, frames, r);
  const Audio audio = render(currentTestDir(), score, r, frames);
  sinetest::expectSameBits(sinetest::expectedSamples(r.rate, 440.0f, 0.5f, int(frames)),
                           audio.channel(0), "scsynth");
}

}  // namespace
}  // namespace sctest
