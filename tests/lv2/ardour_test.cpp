// Ardour, a DAW nobody here wrote, loads selvan and korvid in a headless
// session (Dummy backend), renders three seconds of each and exports them;
// the export is normalised, so the test looks for sound of the right pitch,
// not for exact samples. Nothing here waits for anything: the script runs the
// export to its end and the session closes before Ardour exits.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "bridges/lv2/control_ports.h"
#include "tests/lv2/run_command.h"

namespace {

// The first channel of a sound file, and its rate.
std::vector<float> readFirstChannel(const std::string& path, int* rate) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return {};
  std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
  sf_readf_float(f, frames.data(), info.frames);
  sf_close(f);
  std::vector<float> first(info.frames);
  for (sf_count_t i = 0; i < info.frames; ++i) first[i] = frames[i * info.channels];
  *rate = info.samplerate;
  return first;
}

double rms(const std::vector<float>& x, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(to - from));
}

// The fundamental of x[from, from + length) by normalised autocorrelation:
// the shortest lag within 2% of the best one between 1000 Hz and 50 Hz
// (multiples of the period correlate as well as the period itself).
double fundamental(const std::vector<float>& x, size_t from, size_t length, int rate) {
  const int shortest = rate / 1000, longest = rate / 50;
  std::vector<double> r(longest + 1, 0.0);
  double mean = 0;
  for (size_t i = from; i < from + length + longest; ++i) mean += x[i];
  mean /= double(length + longest);
  double best = 0;
  for (int lag = shortest; lag <= longest; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = from; i < from + length; ++i) {
      const double a = x[i] - mean, b = x[i + lag] - mean;
      xy += a * b;
      xx += a * a;
      yy += b * b;
    }
    r[lag] = xy / std::sqrt(xx * yy + 1e-30);
    best = std::fmax(best, r[lag]);
  }
  for (int lag = shortest + 1; lag < longest; ++lag) {
    if (r[lag] >= 0.98 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
      // A parabola through the peak and its neighbours refines the lag.
      const double a = r[lag - 1], b = r[lag], c = r[lag + 1];
      const double shift = 0.5 * (a - c) / (a - 2 * b + c);
      return rate / (lag + shift);
    }
  }
  return 0;
}

// Ardour 7.3's AVX-512F mixing routines step 8 or 4 samples at a time until
// both buffers are aligned, without looking at how many are left, and so
// write up to 7 samples past the end of its export buffer, which corrupts
// its heap (docs/lv2.md). On a processor with AVX-512F the test has Ardour
// take its AVX and FMA routines instead: the flags that Ardour's
// ARDOUR_FPU_FLAGS sets in place of the ones it detects, here flush-to-zero,
// denormals-are-zero, SSE, SSE2, AVX and FMA, as every AVX-512F processor
// has them. Our plugins choose their own instruction set whatever this says.
std::string ardourFpuFlags() {
  if (!__builtin_cpu_supports("avx512f")) return "";
  return "ARDOUR_FPU_FLAGS=" + std::to_string(0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x40) + " ";
}

// A new folder of its own under the test's temporary folder, "" if none.
std::string newFolder(const std::string& prefix) {
  std::string pattern = ::testing::TempDir() + prefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

struct ArdourCase {
  const char* id;
  double hz;  // selvan's default carrier; korvid's test note, A4
};

// How the case reads in test names: its words, not its bytes (which hold an
// address that changes from one run of the binary to the next).
void PrintTo(const ArdourCase& c, std::ostream* os) {
  *os << c.id << " at " << c.hz << " Hz";
}

class ArdourHeadless : public ::testing::TestWithParam<ArdourCase> {};

TEST_P(ArdourHeadless, RendersSoundOfTheExpectedPitch) {
  const std::string lua = findProgram("ardour7-lua");
  ASSERT_FALSE(lua.empty()) << "ardour7-lua not found (package ardour)";
  const std::string id = GetParam().id;
  // A folder of its own for every run, so that runs side by side cannot meet:
  // Ardour's home (its configuration, and the test's note processor among its
  // scripts), the session and the export. Every folder Ardour writes to lies
  // under the home, and it sees no plugins but the bundle's.
  const std::string work = newFolder("movra_ardour_" + id + "_");
  ASSERT_FALSE(work.empty()) << "cannot make a folder under " << ::testing::TempDir();
  const std::string home = work + "/home";
  const std::string scripts = home + "/.config/ardour7/scripts";
  ASSERT_EQ(runCommand("mkdir -p '" + scripts + "' '" + work +
                       "/out' && cp '" ARDOUR_SCRIPT_DIR "/movra_note.lua' '" + scripts + "/'")
                .status,
            0);
  const std::string uri = std::string(movra_lv2::kUriBase) + id;
  // The timeout only ends a session that hangs; a run takes seconds.
  const CommandResult r =
      runCommand("cd '" + work + "' && HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                 "/.config' XDG_CACHE_HOME='" + home + "/.cache' XDG_DATA_HOME='" + home +
                 "/.local/share' LV2_PATH='" + MOVRA_LV2_DIR + "' " + ardourFpuFlags() +
                 "timeout 600 '" + lua + "' '" ARDOUR_SCRIPT_DIR "/render.lua' " + id + " '" + uri +
                 "' '" + work + "/session' '" + work + "/out'");
  ASSERT_NE(r.status, 124) << "Ardour did not finish within 600 s\n" << r.output;
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_NE(r.output.find("loaded " + uri), std::string::npos) << r.output;

  int rate = 0;
  const std::vector<float> x = readFirstChannel(work + "/out/" + id + ".wav", &rate);
  ASSERT_GT(rate, 0) << "no export in " << work << "/out\n" << r.output;
  ASSERT_GE(x.size(), size_t(2 * rate));
  // The first second: selvan sounds throughout, korvid's first note lasts
  // its one-second envelope.
  EXPECT_GT(rms(x, rate / 10, rate / 2), 0.05);
  const double hz = fundamental(x, rate / 10, rate / 5, rate);
  EXPECT_NEAR(hz, GetParam().hz, GetParam().hz * 0.01) << id;
  runCommand("rm -rf '" + work + "'");
}

INSTANTIATE_TEST_SUITE_P(Lv2, ArdourHeadless,
                         ::testing::Values(ArdourCase{"selvan", 220.0},
                                           ArdourCase{"korvid", 440.0}),
                         [](const auto& info) { return std::string(info.param.id); });

}  // namespace
