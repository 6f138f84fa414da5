// The glue's message paths, through the embedded host and a bundle whose
// processor declares every kind of control (message_processor/): parameter
// messages with arbitrary selectors and atoms, and assistance requests with
// arbitrary kinds, indices and buffers. Properties, against a model:
//   - only the selectors of the controls' labels are bound with arguments;
//     a message to any other selector reaches nothing;
//   - a message sets a zone only when its first atom is a float, and then
//     only the zone of its label, with that control's clamp, bit for bit;
//   - an assistance request writes the text of its inlet or outlet, or
//     leaves the buffer as it was; for inlet 0 it posts the separator and one
//     line per control in label order, each the control's description cut to
//     the 63 characters that fit the 64-byte line.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/embedded/embedded_host.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/message_processor/message_processor.h"

namespace {

using fuzzmsg::kControlCount;
using fuzzmsg::kControls;
using fuzzmsg::Kind;

// The glue's instance record, as a host-side program sees it.
struct GlueRecord {
  t_pxobject header;
  void** pArgs;
  void* pRegistry;
  dsp* pProcessor;
};

bool isButton(Kind k) {
  return k == Kind::kButton || k == Kind::kToggle || k == Kind::kCheck;
}

float clamped(const fuzzmsg::Control& c, float v) {
  const float lo = isButton(c.kind) ? 0.0f : c.min;
  const float hi = isButton(c.kind) ? 1.0f : c.max;
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

std::string description(const fuzzmsg::Control& c) {
  char line[512];
  switch (c.kind) {
    case Kind::kButton:
      std::snprintf(line, sizeof line, "Button(float): %s", c.label);
      break;
    case Kind::kToggle:
      std::snprintf(line, sizeof line, "ToggleButton(float): %s", c.label);
      break;
    case Kind::kCheck:
      std::snprintf(line, sizeof line, "CheckButton(float): %s", c.label);
      break;
    default:
      std::snprintf(line, sizeof line, "Slider(float): %s [%.1f:%.1f:%.1f]", c.label, double(c.min),
                    double(c.init), double(c.max));
  }
  return std::string(line).substr(0, 63);
}

// Control index by label, in label order.
const std::map<std::string, int>& byLabel() {
  static const std::map<std::string, int> m = [] {
    std::map<std::string, int> r;
    for (int i = 0; i < kControlCount; ++i) r[kControls[i].label] = i;
    return r;
  }();
  return m;
}

movra::host::Bundle& bundle() {
  static std::unique_ptr<movra::host::Bundle> b = [] {
    movra::host::Bundle::LoadResult r = movra::host::Bundle::load(FUZZ_MESSAGE_BUNDLE);
    if (r.status != movra::host::LoadStatus::Loaded) fuzz::fail("bundle loads", r.error.c_str());
    // One selector per label, in label order, then "dsp" and "assist".
    const auto& selectors = r.bundle->classRecord().selectors;
    FUZZ_CHECK(selectors.size() == byLabel().size() + 2);
    size_t i = 0;
    for (const auto& entry : byLabel()) FUZZ_CHECK(selectors[i++].selector == entry.first);
    FUZZ_CHECK(selectors[i++].selector == "dsp");
    FUZZ_CHECK(selectors[i].selector == "assist");
    return std::move(r.bundle);
  }();
  return *b;
}

const char* const kSymbols[] = {"gain", "", "%s", "freq", "x"};

long pickLong(fuzz::ByteReader& r) {
  const std::uint8_t how = r.u8();
  // The host's kind and index are 32-bit values.
  if (how % 2) return static_cast<long>(static_cast<std::int32_t>(r.u32()));
  return static_cast<long>(static_cast<std::int8_t>(r.u8()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader r(data, size);
  movra::host::clearConsole();
  std::unique_ptr<movra::host::Instance> instance = bundle().create();
  FUZZ_CHECK(instance != nullptr);
  fuzzmsg::mydsp* processor =
      static_cast<fuzzmsg::mydsp*>(static_cast<GlueRecord*>(instance->record())->pProcessor);
  float expected[kControlCount];
  for (int i = 0; i < kControlCount; ++i) expected[i] = kControls[i].init;

  for (int step = 0; step < 32 && !r.empty(); ++step) {
    const std::uint8_t op = r.u8() % 3;
    if (op < 2) {
      // A message: a label or any text as selector, then up to 6 atoms.
      const std::uint8_t pick = r.u8();
      const std::string selector =
          pick % 2 ? r.text(40) : std::string(kControls[(pick / 2) % kControlCount].label);
      const int argc = r.u8() % 7;
      std::vector<atom> atoms(static_cast<size_t>(argc));
      for (atom& a : atoms) {
        const std::uint8_t code = r.u8();
        a.a_type = code < 200 ? short(code % 5) : short(r.u16());
        if (a.a_type == A_SYM) {
          a = movra::host::symbolAtom(kSymbols[r.u8() % 5]);
        } else {
          a.a_w.w_long = static_cast<long>(r.u64());
        }
      }
      const bool bound = byLabel().count(selector) == 1;
      FUZZ_CHECK(instance->send(selector, atoms) == bound);
      if (bound && argc >= 1 && atoms[0].a_type == A_FLOAT) {
        const int i = byLabel().at(selector);
        expected[i] = clamped(kControls[i], atoms[0].a_w.w_float);
      }
      // A NaN travels as a double and back, which may quieten a signalling
      // one; any NaN is the same value here.
      for (int i = 0; i < kControlCount; ++i) {
        const float z = processor->fZone[i];
        FUZZ_CHECK(std::isnan(expected[i]) ? std::isnan(z)
                                           : fuzz::bitsOf(z) == fuzz::bitsOf(expected[i]));
      }
    } else {
      // An assistance request into a buffer holding some text already.
      const long kind = r.u8() % 4 == 0 ? pickLong(r) : 1 + r.u8() % 2;
      const long index = pickLong(r);
      const std::string initial = "keep " + std::to_string(step);
      const movra::host::AssistReply reply = instance->assist(kind, index, initial);
      char want[64];
      std::vector<std::string> posted;
      if (kind == 1 && index >= 0 && index < 11) {
        std::snprintf(want, sizeof want, "(signal) : Audio Input %ld", index + 1);
        if (index == 0) {
          posted.push_back("------------------");
          for (const auto& entry : byLabel())
            posted.push_back(description(kControls[entry.second]));
        }
      } else if (kind == 2) {
        std::snprintf(want, sizeof want, "(signal) : Audio Output %ld", index + 1);
      } else {
        std::snprintf(want, sizeof want, "%s", initial.c_str());
      }
      FUZZ_CHECK(reply.text == want);
      FUZZ_CHECK(reply.posted == posted);
    }
  }
  instance->free();
  return 0;
}
