// The control registry under an arbitrary sequence of descriptions, value
// settings and listings, with arbitrary labels (any bytes) and values.
// Properties, checked against a small model after every step:
//   - the registry holds exactly the labels filed by the six builders, in
//     plain byte order, and nothing for displays, bargraphs or groups;
//   - setting a value writes only the zone of the control filed last under
//     that label, with the clamp of its kind, bit for bit;
//   - a description never overruns the buffer it is given and always ends
//     with a NUL inside it (the buffer is allocated to its exact size, so
//     AddressSanitizer sees one byte too many);
//   - controls are deleted exactly once (LeakSanitizer and AddressSanitizer).
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "registry/msp_ui.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int kZones = 8;
constexpr std::size_t kMaxLabel = 80;

struct ModelControl {
  bool slider = false;
  int zone = 0;
  float min = 0.0f;
  float max = 1.0f;
};

float clamped(const ModelControl& c, double value) {
  const float v = static_cast<float>(value);
  const float lo = c.slider ? c.min : 0.0f;
  const float hi = c.slider ? c.max : 1.0f;
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// The label for an operation: a fresh one from the bytes, or one filed
// before, so that lookups and replacements actually meet.
std::string pickLabel(fuzz::ByteReader& r, const std::map<std::string, ModelControl>& model) {
  const std::uint8_t how = r.u8();
  if (how % 2 == 0 && !model.empty()) {
    auto it = model.begin();
    std::advance(it, (how / 2) % model.size());
    return it->first;
  }
  std::string label = r.text(kMaxLabel);
  // A label is NUL-terminated text: what comes after a NUL is not part of it.
  return label.substr(0, std::strlen(label.c_str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader r(data, size);
  float zones[kZones];
  for (float& z : zones) z = fuzz::floatOfBits(0x7FC01234u);  // a quiet NaN nobody stores
  std::map<std::string, ModelControl> model;
  auto registry = std::make_unique<mspUI>();

  for (int step = 0; step < 64 && !r.empty(); ++step) {
    const std::uint8_t op = r.u8() % 12;
    const std::string label = pickLabel(r, model);
    const int zone = r.u8() % kZones;
    switch (op) {
      case 0:
        registry->addButton(label.c_str(), &zones[zone]);
        model[label] = {false, zone};
        break;
      case 1:
        registry->addToggleButton(label.c_str(), &zones[zone]);
        model[label] = {false, zone};
        break;
      case 2:
        registry->addCheckButton(label.c_str(), &zones[zone]);
        model[label] = {false, zone};
        break;
      case 3:
      case 4:
      case 5: {
        const float init = r.f32();
        const float min = r.f32();
        const float max = r.f32();
        const float stepSize = r.f32();
        if (op == 3)
          registry->addVerticalSlider(label.c_str(), &zones[zone], init, min, max, stepSize);
        if (op == 4)
          registry->addHorizontalSlider(label.c_str(), &zones[zone], init, min, max, stepSize);
        if (op == 5) registry->addNumEntry(label.c_str(), &zones[zone], init, min, max, stepSize);
        model[label] = {true, zone, min, max};
        break;
      }
      case 6:  // declarations that file nothing
        registry->addNumDisplay(label.c_str(), &zones[zone], 2);
        registry->addHorizontalBargraph(label.c_str(), &zones[zone], 0.0f, 1.0f);
        registry->addVerticalBargraph(label.c_str(), &zones[zone], 0.0f, 1.0f);
        registry->addTextDisplay(label.c_str(), &zones[zone], nullptr, 0.0f, 1.0f);
        registry->openVerticalBox(label.c_str());
        registry->openHorizontalBox(label.c_str());
        registry->openFrameBox(label.c_str());
        registry->openTabBox(label.c_str());
        registry->closeBox();
        break;
      case 7:
      case 8: {  // set a value by label
        const double value = r.f64();
        float before[kZones];
        std::memcpy(before, zones, sizeof zones);
        FUZZ_CHECK(registry->hasControl(label) == (model.count(label) == 1));
        registry->setControlValue(label, value);
        const auto it = model.find(label);
        for (int z = 0; z < kZones; ++z) {
          if (it != model.end() && z == it->second.zone) {
            FUZZ_CHECK(fuzz::bitsOf(zones[z]) == fuzz::bitsOf(clamped(it->second, value)));
          } else {
            FUZZ_CHECK(fuzz::bitsOf(zones[z]) == fuzz::bitsOf(before[z]));
          }
        }
        break;
      }
      case 9:
      case 10: {  // list every control into a buffer of a given size
        const std::size_t capacity = 1 + r.u8() % 96;
        for (const auto& entry : registry->controls()) {
          std::unique_ptr<char[]> buffer(new char[capacity]);
          std::memset(buffer.get(), 'x', capacity);
          buffer[0] = '\0';
          entry.second->toString(buffer.get(), capacity);
          FUZZ_CHECK(std::memchr(buffer.get(), '\0', capacity) != nullptr);
          FUZZ_CHECK(entry.second->GetName() == entry.first);
        }
        break;
      }
      default:  // start again with an empty registry
        registry = std::make_unique<mspUI>();
        model.clear();
        break;
    }

    // The registry files exactly the model's labels, in byte order.
    const mspUI::ControlMap& controls = registry->controls();
    FUZZ_CHECK(controls.size() == model.size());
    auto m = model.begin();
    for (const auto& entry : controls) {
      FUZZ_CHECK(entry.first == m->first);
      FUZZ_CHECK(entry.second != nullptr);
      ++m;
    }
  }
  return 0;
}
