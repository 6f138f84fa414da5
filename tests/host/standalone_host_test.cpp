// A host written from the host interface alone, without the embedded host
// library: it defines the operations itself, exports them from this
// executable, loads each bundle with dlopen(RTLD_NOW | RTLD_LOCAL) and plays
// it, bit-identical to the processor's own compute.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "tests/support/bits.h"
#include "voices/selvan/selvan.h"
#ifdef KORVID_BUNDLE
#include "voices/korvid/korvid.h"
#endif

namespace {

// What a bundle's main registers: setup fills the routines and the size, addmess the dsp routine,
// and z_add_signalmethod counts its calls.
struct MiniClass {
  method make = nullptr;
  method release = nullptr;
  short size = 0;
  method dspRoutine = nullptr;
  int signalMethods = 0;
};

// The one global state behind the operations below. They take no host pointer, so only one bundle
// can be played at a time.
struct MiniHost {
  MiniClass cls;
  std::vector<std::string> lines;
  // Starts at -1, so a missing z_dsp_setup call can be told from a call with zero inlets.
  int inlets = -1;
  int outlets = 0;
  t_perfroutine perform = nullptr;
  std::vector<t_int> w;
  int dspFrees = 0;
} host;

}  // namespace

extern "C" {

void setup(void** ident, method makefun, method freefun, short size, method, short, ...) {
  // The bundle gets the address of host.cls as its class. The struct is assigned in place, so that
  // address stays valid.
  host.cls = MiniClass{makefun, freefun, size, nullptr, 0};
  *ident = &host.cls;
}
void addmess(method f, const char* selector, short, ...) {
  if (std::string(selector) == "dsp") host.cls.dspRoutine = f;
}
void* newobject(void*) {
  // Zeroed memory of the size given to setup. The caller owns it and releases it with std::free
  // after the class's free routine has run.
  return std::calloc(1, size_t(host.cls.size));
}
void* outlet_new(void*, const char*) {
  // The running count serves as a handle that is not null: the first outlet is 1. Nothing ever
  // dereferences it here.
  return reinterpret_cast<void*>(++host.outlets);
}
void post(const char* fmt, ...) {
  char line[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  host.lines.push_back(line);
}
void z_add_signalmethod(void) {
  ++host.cls.signalMethods;
}
void z_dsp_setup(void*, short n) {
  host.inlets = n;
}
void z_dsp_free(void*) {
  ++host.dspFrees;
}
void dsp_addv(t_perfroutine f, int n, void** vector) {
  host.perform = f;
  // Arguments start at w[1] and slot 0 stays zero, so a chain entry with 14 arguments takes 15
  // slots.
  host.w.assign(size_t(n) + 1, 0);
  for (int i = 0; i < n; ++i) host.w[size_t(i) + 1] = reinterpret_cast<t_int>(vector[i]);
}
float sys_getsr(void) {
  // Must equal the rate given to reference.init below, or the two outputs would differ.
  return 48000.0f;
}

}  // extern "C"

namespace {

template <typename F>
F as(method m) {
  // The detour through void (*)(void) keeps GCC from warning about a cast between unlike function
  // types.
  return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}

template <typename P>
void playsLikeItsProcessor(const char* path) {
  // Drops the lines, counts and routines of the bundle played before, as the checks below expect
  // exact values.
  host = MiniHost{};
  // RTLD_NOW resolves the bundle's functions at once, so an operation this host fails to export
  // shows up here and not in the middle of playing.
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  auto entry = reinterpret_cast<int (*)()>(dlsym(handle, "main"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(), 0);
  EXPECT_EQ(host.lines, std::vector<std::string>{"Movra DSP object"});
  EXPECT_EQ(host.cls.signalMethods, 1);
  ASSERT_NE(host.cls.dspRoutine, nullptr);

  void* x = as<t_newroutine>(host.cls.make)(nullptr, 0, nullptr);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(host.inlets, 11);
  EXPECT_EQ(host.outlets, 1);

  constexpr int kLength = 64;
  std::vector<std::vector<float>> in(11, std::vector<float>(kLength));
  for (int k = 0; k < 11; ++k) {
    // Each input gets its own ramp, so swapped inlets would be heard: in[2][4] is 1 + 1 + 1 = 3.
    for (int i = 0; i < kLength; ++i) in[k][i] = 1.0f + 0.5f * float(k) + 0.25f * float(i);
  }
  in[0][0] = 1.0f;
  std::vector<float> out(kLength), expected(kLength);
  std::vector<t_signal> signals;
  for (auto& v : in) signals.push_back({kLength, v.data()});
  signals.push_back({kLength, out.data()});
  // The addresses are taken only after the last push_back, because growth of signals would move
  // its elements. Inputs come first, then the output.
  std::vector<t_signal*> sp;
  for (auto& s : signals) sp.push_back(&s);
  as<t_dspmethod>(host.cls.dspRoutine)(x, sp.data(), nullptr);
  ASSERT_NE(host.perform, nullptr);
  ASSERT_EQ(host.w.size(), 15u);

  P reference;
  reference.init(48000);
  std::vector<float*> inPtrs;
  for (auto& v : in) inPtrs.push_back(v.data());
  float* outPtrs[] = {expected.data()};
  for (int block = 0; block < 3; ++block) {
    // perform must return the address just past its own 15 slots, where a chain would continue.
    EXPECT_EQ(host.perform(host.w.data()), host.w.data() + 15);
    reference.compute(kLength, inPtrs.data(), outPtrs);
    for (int i = 0; i < kLength; ++i) {
      EXPECT_BITS_EQ(expected[i], out[i]) << "block " << block << " sample " << i;
    }
    // Both sides read these same buffers, so the change reaches them alike. It comes after both
    // have run the block.
    for (auto& v : in) v[0] = 0.0f;
  }

  // The free routine does not release the record itself, so std::free follows. dlclose comes last
  // because the routine's code lives in the bundle.
  as<t_freeroutine>(host.cls.release)(x);
  EXPECT_EQ(host.dspFrees, 1);
  std::free(x);
  dlclose(handle);
}

TEST(StandaloneHost, LoadsAndPlaysSelvan) {
  playsLikeItsProcessor<selvan::mydsp>(SELVAN_BUNDLE);
}

#ifdef KORVID_BUNDLE
TEST(StandaloneHost, LoadsAndPlaysKorvid) {
  playsLikeItsProcessor<korvid::mydsp>(KORVID_BUNDLE);
}
#endif

}  // namespace
