// Every plugin of the bundle in a host that traps any access outside the
// buffers it hands over: each port's buffer ends where a page that may not be
// touched begins, and the bytes before it hold a pattern that must survive.
// The plugins go through whole lives (instantiate, activate, run, deactivate,
// activate again, cleanup) with the block lengths hosts use, runs longer than
// the maximum block length they were given, runs of 0 frames, inputs at
// their defaults, changing and hostile, and the CV variants' output on each
// of their inputs in turn. Besides the traps: every output sample is
// written, and no input is changed.
//
// A voice picks its instruction set once per process, at its first compute,
// so one case runs the whole set again in a process of its own for every
// instruction set this processor has, with the others masked.
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bridges/lv2/control_ports.h"
#include "hwy/targets.h"
#include "tests/lv2/default_controls.h"
#include "tests/lv2/lilv_host.h"
#include "tests/lv2/run_command.h"
#include "tests/support/bits.h"

namespace {

// The environment variable that names the instruction set (Highway's target
// bits, in decimal) a child process is to run on.
constexpr const char* kTargetVariable = "MOVRA_LV2_GUARDED_TARGET";

// --- Guarded memory ---------------------------------------------------------

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
constexpr unsigned char kCanary = 0xA5;

// The guard pages in use, for the fault handler's message.
struct GuardRecord {
  uintptr_t page;
  const char* what;
};
constexpr int kMaxGuards = 64;
GuardRecord gGuards[kMaxGuards];

void sayTrapped(int, siginfo_t* info, void*) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  const char* what = "no buffer's guard page";
  for (const GuardRecord& g : gGuards)
    if (g.page && at >= g.page && at < g.page + kPage) what = g.what;
  const char* head = "\nguarded host: the plugin touched memory past the end of ";
  ssize_t ignored = write(2, head, std::strlen(head));
  ignored = write(2, what, std::strlen(what));
  ignored = write(2, "\n", 1);
  (void)ignored;
  signal(SIGSEGV, SIG_DFL);  // returning faults again, now fatally
}

void trapFaults() {
  struct sigaction action {};
  action.sa_sigaction = sayTrapped;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGSEGV, &action, nullptr);
}

// `bytes` bytes that end where a PROT_NONE page begins, with the canary
// before them up to the start of their first page.
class GuardedBlock {
 public:
  GuardedBlock(size_t bytes, const char* what) : bytes_(bytes) {
    const size_t pages = (bytes + kPage - 1) / kPage + (bytes % kPage == 0 ? 1 : 0);
    length_ = (pages + 1) * kPage;
    void* m = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) std::abort();
    base_ = static_cast<unsigned char*>(m);
    guard_ = base_ + pages * kPage;
    mprotect(guard_, kPage, PROT_NONE);
    std::memset(base_, kCanary, pages * kPage);
    for (GuardRecord& g : gGuards) {
      if (!g.page) {
        g = {reinterpret_cast<uintptr_t>(guard_), what};
        record_ = &g;
        break;
      }
    }
  }
  ~GuardedBlock() {
    if (record_) record_->page = 0;
    munmap(base_, length_);
  }
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  unsigned char* data() const { return guard_ - bytes_; }

  // Whether every byte before the block still holds the canary.
  bool canaryIntact() const {
    for (const unsigned char* p = base_; p < data(); ++p)
      if (*p != kCanary) return false;
    return true;
  }

 private:
  size_t bytes_;
  size_t length_ = 0;
  unsigned char* base_ = nullptr;
  unsigned char* guard_ = nullptr;
  GuardRecord* record_ = nullptr;
};

// --- Inputs -----------------------------------------------------------------

enum class Scene { kDefaults, kChanging, kHostile };

const char* sceneName(Scene s) {
  return s == Scene::kDefaults ? "defaults" : s == Scene::kChanging ? "changing" : "hostile";
}

// Values that no range check of a host would let through.
const float kHostile[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::max(),
                          1e30f,
                          -1e30f,
                          -0.0f,
                          0.0f,
                          std::numeric_limits<float>::denorm_min(),
                          -1e-40f,
                          8.5f,
                          -1.0f,
                          7.0f,
                          16777217.0f,
                          -65536.0f};
constexpr int kHostileCount = sizeof kHostile / sizeof kHostile[0];

// A control port's value in a scene, for the run'th run.
float controlValue(const movra_lv2::PortInfo& port, Scene scene, int run) {
  switch (scene) {
    case Scene::kDefaults:
      return port.defaultValue;
    case Scene::kChanging:
      return run % 2 ? port.maximum : port.minimum;
    case Scene::kHostile:
      break;
  }
  return kHostile[(run + port.inlet * 5) % kHostileCount];
}

// Inlet k's sample i of a CV run: the control plugins' defaults (korvid's
// duration in samples and a note that starts on the first sample), moving
// around them, or hostile.
float cvValue(bool korvid, int k, int i, Scene scene) {
  float base;
  if (korvid) {
    const float korvidIn[11] = {0, 441, 0.5f, 440, 1, 3, 0.5f, 1, 4, 8, 0};
    base = korvidIn[k];
  } else {
    base = 0;
    for (int p = 0; p < selvan_port::kControls; ++p)
      if (selvanControls().ports[p].inlet == k) base = selvanControls().ports[p].defaultValue;
  }
  switch (scene) {
    case Scene::kDefaults:
      return korvid && k == 0 && i == 0 ? 1.0f : base;
    case Scene::kChanging:
      if (korvid && k == 0) return i % 97 == 0 ? 1.0f : 0.0f;  // resets now and then
      if (korvid && (k == 8 || k == 9)) return static_cast<float>((i / 7 + k) % 9);
      return base * (1.0f + 0.5f * std::sin(0.01f * static_cast<float>(i + 37 * k)));
    case Scene::kHostile:
      break;
  }
  return kHostile[(i * 3 + k) % kHostileCount];
}

// --- The host ---------------------------------------------------------------

constexpr double kRate = 44100.0;
constexpr uint32_t kSentinel = 0x7FA5A5A5u;  // a signalling NaN no voice writes

// The block lengths hosts use, and 0.
const std::vector<int> kLengths = {0,   1,   2,   3,   15,  16,   17,   31,   32,   33,   64,
                                   127, 128, 256, 441, 512, 1023, 1024, 2048, 4096, 8192, 0};

// How the plugin is told the maximum block length: 0 tells nothing.
const int kMaxBlocks[] = {0, 1, 64, 1024, 8192};

struct PortClass {
  bool control = false, cv = false, audio = false, atom = false, input = false;
};

class GuardedHost {
 public:
  explicit GuardedHost(const std::string& id) : id_(id) {
    plugin_ = host_.plugin(id);
    if (!plugin_) return;
    LilvWorld* w = host_.world();
    LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
    LilvNode* cv = lilv_new_uri(w, LV2_CORE__CVPort);
    LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
    LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);
    LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
    for (uint32_t p = 0; p < lilv_plugin_get_num_ports(plugin_); ++p) {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
      PortClass c;
      c.control = lilv_port_is_a(plugin_, port, control);
      c.cv = lilv_port_is_a(plugin_, port, cv);
      c.audio = lilv_port_is_a(plugin_, port, audio);
      c.atom = lilv_port_is_a(plugin_, port, atom);
      c.input = lilv_port_is_a(plugin_, port, input);
      ports_.push_back(c);
    }
    for (LilvNode* n : {control, cv, audio, atom, input}) lilv_node_free(n);
    for (size_t p = 0; p < ports_.size(); ++p) labels_.push_back("port " + std::to_string(p));
  }

  bool found() const { return plugin_ != nullptr; }

  // One life of an instance told `maxBlock`, in a scene. `alias` >= 0 runs
  // the output in that input's buffer.
  void live(int maxBlock, Scene scene, int alias) {
    const std::string where = std::string(sceneName(scene)) + ", maximum block " +
                              std::to_string(maxBlock) +
                              (alias >= 0 ? ", output on input " + std::to_string(alias) : "");
    SCOPED_TRACE(where);
    LilvInstance* instance = instantiate(maxBlock);
    ASSERT_NE(instance, nullptr);
    lilv_instance_activate(instance);
    int run = 0;
    for (int n : lengths(maxBlock)) runOnce(instance, n, scene, alias, run++);
    // Deactivated and activated again, as hosts reinitialise an instance,
    // then run on: past the piece length and across a block of one frame.
    lilv_instance_deactivate(instance);
    lilv_instance_activate(instance);
    for (int n : {maxBlock + 1, 1, 3 * maxBlock + 5, 0}) runOnce(instance, n, scene, alias, run++);
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
  }

  // Which input ports an output may share memory with (the CV inputs).
  std::vector<int> cvInputs() const {
    std::vector<int> v;
    for (size_t p = 0; p < ports_.size(); ++p)
      if (ports_[p].cv && ports_[p].input) v.push_back(static_cast<int>(p));
    return v;
  }

 private:
  static std::vector<int> lengths(int maxBlock) {
    std::vector<int> v = kLengths;
    if (maxBlock > 0) {
      for (int n : {maxBlock - 1, maxBlock, maxBlock + 1, 2 * maxBlock + 3})
        if (n >= 0 && n <= 20000) v.push_back(n);
    }
    return v;
  }

  LilvInstance* instantiate(int maxBlock) {
    maxBlock_ = maxBlock;
    minBlock_ = 0;
    options_[0] = {LV2_OPTIONS_INSTANCE,
                   0,
                   host_.map(LV2_BUF_SIZE__minBlockLength),
                   sizeof(int32_t),
                   host_.map(LV2_ATOM__Int),
                   &minBlock_};
    options_[1] = {LV2_OPTIONS_INSTANCE,
                   0,
                   host_.map(LV2_BUF_SIZE__maxBlockLength),
                   sizeof(int32_t),
                   host_.map(LV2_ATOM__Int),
                   &maxBlock_};
    options_[2] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
    mapFeature_ = {LV2_URID__map, host_.mapFeature()};
    optionsFeature_ = {LV2_OPTIONS__options, options_};
    const LV2_Feature* features[] = {&mapFeature_, maxBlock > 0 ? &optionsFeature_ : nullptr,
                                     nullptr};
    return lilv_plugin_instantiate(plugin_, kRate, features);
  }

  // The MIDI input of run `run` over n frames: note-ons on the first, a
  // middle and the last frame, a note-off, an all-sound-off and a note-on
  // stamped past the end in some runs.
  std::vector<uint8_t> sequence(int n, int run) {
    std::vector<uint8_t> bytes(sizeof(LV2_Atom_Sequence));
    auto add = [&](int64_t frame, uint8_t status, uint8_t d1, uint8_t d2) {
      LV2_Atom_Event ev{};
      ev.time.frames = frame;
      ev.body.type = host_.map(LV2_MIDI__MidiEvent);
      ev.body.size = 3;
      const size_t at = bytes.size();
      bytes.resize(at + sizeof ev + 8);  // the message padded to 8 bytes
      std::memcpy(bytes.data() + at, &ev, sizeof ev);
      const uint8_t msg[3] = {status, d1, d2};
      std::memcpy(bytes.data() + at + sizeof ev, msg, 3);
    };
    if (n > 0) {
      add(0, 0x90, static_cast<uint8_t>(run % 128), 100);
      add(n / 2, 0x80, 60, 0);
      add(n / 2, 0x91, 127, 127);
      if (run % 3 == 1) add(n - 1, 0xB0, 120, 0);
      add(n - 1, 0x90, 0, 1);
      if (run % 2) add(n + 5, 0x90, 69, 64);
    }
    LV2_Atom_Sequence head{};
    head.atom.type = host_.map(LV2_ATOM__Sequence);
    head.atom.size = static_cast<uint32_t>(bytes.size() - sizeof(LV2_Atom));
    std::memcpy(bytes.data(), &head, sizeof head);
    return bytes;
  }

  void runOnce(LilvInstance* instance, int n, Scene scene, int alias, int run) {
    SCOPED_TRACE("run " + std::to_string(run) + " of " + std::to_string(n) + " frames");
    const bool korvid = id_.find("korvid") != std::string::npos;
    const movra_lv2::PluginInfo* table = id_ == "selvan"   ? &selvanControls()
                                         : id_ == "korvid" ? &korvidControls()
                                                           : nullptr;
    std::vector<std::unique_ptr<GuardedBlock>> blocks(ports_.size());
    std::vector<std::vector<unsigned char>> before(ports_.size());
    int out = -1;
    for (size_t p = 0; p < ports_.size(); ++p) {
      const PortClass& c = ports_[p];
      const char* label = labels_[p].c_str();
      std::vector<unsigned char> bytes;
      if (c.control) {
        const float v = table ? controlValue(table->ports[p], scene, run) : 0.0f;
        bytes.resize(sizeof v);
        std::memcpy(bytes.data(), &v, sizeof v);
      } else if (c.atom) {
        bytes = sequence(n, run);
      } else if (c.cv || c.audio) {
        bytes.resize(static_cast<size_t>(n) * sizeof(float));
        for (int i = 0; i < n; ++i) {
          const uint32_t bits =
              c.input ? bitsOf(cvValue(korvid, static_cast<int>(p), i, scene)) : kSentinel;
          std::memcpy(bytes.data() + 4 * i, &bits, sizeof bits);
        }
        if (!c.input) out = static_cast<int>(p);
      }
      ASSERT_TRUE(c.control || c.atom || c.cv || c.audio)
          << "port " << p << " has a type this host does not know";
      blocks[p] = std::make_unique<GuardedBlock>(bytes.size(), label);
      if (!bytes.empty()) std::memcpy(blocks[p]->data(), bytes.data(), bytes.size());
      if (c.input) before[p] = bytes;
      lilv_instance_connect_port(instance, static_cast<uint32_t>(p), blocks[p]->data());
    }
    ASSERT_GE(out, 0) << "no output port";
    if (alias >= 0)
      lilv_instance_connect_port(instance, static_cast<uint32_t>(out), blocks[alias]->data());

    lilv_instance_run(instance, static_cast<uint32_t>(n));

    for (size_t p = 0; p < ports_.size(); ++p) {
      EXPECT_TRUE(blocks[p]->canaryIntact()) << "written before the buffer of port " << p;
      if (static_cast<int>(p) != alias && !before[p].empty()) {
        EXPECT_EQ(0, std::memcmp(before[p].data(), blocks[p]->data(), before[p].size()))
            << "input port " << p << " was changed";
      }
    }
    if (alias < 0) {
      const auto* x = reinterpret_cast<const float*>(blocks[out]->data());
      for (int i = 0; i < n; ++i) {
        if (bitsOf(x[i]) == kSentinel) {
          ADD_FAILURE() << "output sample " << i << " of " << n << " not written";
          break;
        }
      }
    }
  }

  LilvHost host_;
  std::string id_;
  const LilvPlugin* plugin_ = nullptr;
  std::vector<PortClass> ports_;
  std::vector<std::string> labels_;
  int32_t maxBlock_ = 0, minBlock_ = 0;
  LV2_Options_Option options_[3] = {};
  LV2_Feature mapFeature_{}, optionsFeature_{};
};

// --- The cases --------------------------------------------------------------

// In a child process: the instruction set it is to run on, the others
// masked before any plugin is loaded.
class TargetEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    trapFaults();
    if (const char* t = std::getenv(kTargetVariable)) {
      target_ = std::strtoll(t, nullptr, 10);
      hwy::SetSupportedTargetsForTest(target_);
    }
  }
  static int64_t target_;
};
int64_t TargetEnvironment::target_ = 0;
::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new TargetEnvironment);

class Lv2Guarded : public ::testing::TestWithParam<const char*> {};

TEST_P(Lv2Guarded, TouchesOnlyItsBuffersAndWritesEveryOutputSample) {
  GuardedHost host(GetParam());
  ASSERT_TRUE(host.found()) << GetParam() << " not in " << MOVRA_LV2_BUNDLE;
  for (Scene scene : {Scene::kDefaults, Scene::kChanging, Scene::kHostile}) {
    for (int maxBlock : kMaxBlocks) {
      host.live(maxBlock, scene, -1);
      if (HasFatalFailure()) return;
    }
    // In place: the output on each input in turn, the maximum given and not.
    for (int input : host.cvInputs()) {
      host.live(input % 2 ? 64 : 0, scene, input);
      if (HasFatalFailure()) return;
    }
  }
  // The voices dispatched through the same instruction-set choice as this
  // process: the one a child was told to run on.
  EXPECT_TRUE(hwy::GetChosenTarget().IsInitialized());
  if (TargetEnvironment::target_) {
    EXPECT_EQ(hwy::SupportedTargets(), TargetEnvironment::target_);
  }
}

INSTANTIATE_TEST_SUITE_P(Bundle, Lv2Guarded,
                         ::testing::Values("selvan", "korvid", "selvan-cv", "korvid-cv"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

std::string selfPath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

// Every instruction set this processor has, each in a process of its own.
TEST(Lv2GuardedTargets, EveryPluginOnEveryInstructionSet) {
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  for (int64_t target : targets) {
    SCOPED_TRACE(hwy::TargetName(target));
    const CommandResult r =
        runCommand(std::string(kTargetVariable) + "=" + std::to_string(target) + " '" + selfPath() +
                   "' --gtest_filter='Bundle/Lv2Guarded.*'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ] 4 tests"), std::string::npos) << r.output;
  }
}

}  // namespace
