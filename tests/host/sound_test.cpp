// Sound through the bundles' perform routine is bit-identical to the
// processors' own compute, for several instances of both externals at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/host/host_test_support.h"
#include "voices/selvan/selvan.h"
#ifdef KORVID_BUNDLE
#include "voices/korvid/korvid.h"
#endif

namespace {

// A voice under test: its bundle, a reference processor compiled into this
// test, and input signals that make it sound.
struct Voice {
  const char* path;
  std::function<std::unique_ptr<dsp, void (*)(dsp*)>()> makeReference;
  std::vector<float> base;
  std::vector<float> slope;
};

template <typename P>
std::unique_ptr<dsp, void (*)(dsp*)> makeProcessor() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
  return {new P, [](dsp* p) { delete static_cast<P*>(p); }};
#pragma GCC diagnostic pop
}

std::vector<Voice> voices() {
  std::vector<Voice> list;
  // Carrier about 220 Hz, amplitude 0.45, modulator about 221 Hz, depth 75.
  list.push_back({SELVAN_BUNDLE,
                  makeProcessor<selvan::mydsp>,
                  {220.0f, 1.0f, 0.5f, 0.5f, 0.9f, 110.0f, 2.0f, 0.75f, 0.25f, 100.0f, 0.75f},
                  {0.5f, 0.0f, 0.01f, 0.0f, -0.001f, 0.25f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}});
#ifdef KORVID_BUNDLE
  // Duration 200 samples, amplitude 0.8, carrier 330 Hz, index 0.5..3,
  // ratio 2, envelopes 2 and 5; inlet 10 is not read.
  list.push_back({KORVID_BUNDLE,
                  makeProcessor<korvid::mydsp>,
                  {0.0f, 200.0f, 0.8f, 220.0f, 1.5f, 3.0f, 0.5f, 2.0f, 2.0f, 5.0f, 123.0f},
                  {0.0f, 0.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f}});
#endif
  return list;
}

// One instance and its reference, fed the same blocks.
struct Pair {
  std::unique_ptr<movra::host::Instance> instance;
  std::unique_ptr<dsp, void (*)(dsp*)> reference;
  TestSignals hosted;
  TestSignals direct;

  Pair(movra::host::Bundle& bundle, const Voice& voice, int length, int rate)
      : instance(bundle.create()),
        reference(voice.makeReference()),
        hosted(length, voice.base, voice.slope),
        direct(length, voice.base, voice.slope) {
    reference->init(rate);
  }

  // Advances every input by one block, so each block differs; korvid's reset
  // input restarts the note every third block.
  void nextInputs(int block) {
    for (TestSignals* s : {&hosted, &direct}) {
      for (auto& v : s->in) {
        for (float& x : v) x += 0.125f;
      }
      s->in[0][0] = (block % 3 == 0) ? 1.0f : 0.0f;
    }
  }
};

TEST(SoundThroughPerform, BitIdenticalToDirectComputeForInterleavedInstances) {
  const fpmode::Scoped fp;
  const struct {
    float host;
    int rate;
  } rates[] = {{44100.0f, 44100}, {22050.75f, 22050}};
  const std::vector<Voice> all = voices();

  for (const auto& rate : rates) {
    movra::host::setSamplingRate(rate.host);
    std::vector<std::unique_ptr<movra::host::Bundle>> bundles;
    std::vector<std::unique_ptr<Pair>> pairs;
    for (const Voice& voice : all) {
      bundles.push_back(loadBundle(voice.path));
      ASSERT_TRUE(bundles.back());
      // Two instances of each external, created one after the other.
      for (int copy = 0; copy < 2; ++copy) {
        pairs.push_back(std::make_unique<Pair>(*bundles.back(), voice, 64, rate.rate));
        ASSERT_TRUE(pairs.back()->instance);
      }
    }

    // Four blocks of 64, then the chain is recompiled with blocks of 48.
    for (int length : {64, 48}) {
      for (size_t v = 0, i = 0; v < all.size(); ++v) {
        for (int copy = 0; copy < 2; ++copy, ++i) {
          Pair& p = *pairs[i];
          p.hosted = TestSignals(length, all[v].base, all[v].slope);
          p.direct = p.hosted;
          ASSERT_TRUE(p.instance->compile(length, p.hosted.inputs(), p.hosted.outputs()));
        }
      }
      // The reference runs in the mode perform leaves behind.
      fpmode::setFlushToZero();
      for (int block = 0; block < 4; ++block) {
        for (auto& p : pairs) {
          p->nextInputs(block);
          std::string error;
          ASSERT_TRUE(p->instance->perform(&error)) << error;
          std::vector<float*> in = p->direct.inputs();
          std::vector<float*> out = p->direct.outputs();
          p->reference->compute(length, in.data(), out.data());
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
          const Pair& p = *pairs[i];
          bool sounds = false;
          for (int s = 0; s < length; ++s) {
            EXPECT_BITS_EQ(p.direct.out[size_t(s)], p.hosted.out[size_t(s)])
                << "instance " << i << " rate " << rate.rate << " length " << length << " block "
                << block << " sample " << s;
            sounds = sounds || p.hosted.out[size_t(s)] != 0.0f;
          }
          EXPECT_TRUE(sounds) << "instance " << i << " block " << block;
        }
      }
    }
  }
  movra::host::setSamplingRate(44100.0f);
}

}  // namespace
