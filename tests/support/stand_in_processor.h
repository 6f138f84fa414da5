// The shared part of the stand-in processors that tests and benchmarks load
// in place of a voice. A stand-in P derives from Processor<P, inputs,
// outputs> and declares only what is its own:
//   - its controls, as the table kDescription (none without one), whose rows
//     are named after the calls of contracts/ui.h they make;
//   - its rule: sample(inputs, output, i), the value of output sample i, or
//     its own block(count, inputs, outputs) for the whole block;
//   - instanceInit, for what it resets or records when initialised.
#pragma once

#include <array>

#include "contracts/dsp.h"
#include "contracts/ui.h"

namespace standin {

// The calls a control description is made of.
enum class Kind {
  kButton,
  kToggle,
  kCheck,
  kVerticalSlider,
  kHorizontalSlider,
  kNumEntry,
  kNumDisplay,
  kTextDisplay,
  kHorizontalBargraph,
  kVerticalBargraph,
  kFrameBox,
  kTabBox,
  kHorizontalBox,
  kVerticalBox,
  kCloseBox,
};

// One call without its zone. Sliders and number entries take the four
// numbers, bargraphs and text displays min and max (a text display gets no
// value names), a number display its precision.
struct Control {
  Kind kind;
  const char* label;
  float init, min, max, step;
  int precision = 0;
};

// Makes the call c on ui, with zone as its zone.
inline void declare(UI* ui, const Control& c, float* zone) {
  switch (c.kind) {
    case Kind::kButton:
      return ui->addButton(c.label, zone);
    case Kind::kToggle:
      return ui->addToggleButton(c.label, zone);
    case Kind::kCheck:
      return ui->addCheckButton(c.label, zone);
    case Kind::kVerticalSlider:
      return ui->addVerticalSlider(c.label, zone, c.init, c.min, c.max, c.step);
    case Kind::kHorizontalSlider:
      return ui->addHorizontalSlider(c.label, zone, c.init, c.min, c.max, c.step);
    case Kind::kNumEntry:
      return ui->addNumEntry(c.label, zone, c.init, c.min, c.max, c.step);
    case Kind::kNumDisplay:
      return ui->addNumDisplay(c.label, zone, c.precision);
    case Kind::kTextDisplay:
      return ui->addTextDisplay(c.label, zone, nullptr, c.min, c.max);
    case Kind::kHorizontalBargraph:
      return ui->addHorizontalBargraph(c.label, zone, c.min, c.max);
    case Kind::kVerticalBargraph:
      return ui->addVerticalBargraph(c.label, zone, c.min, c.max);
    case Kind::kFrameBox:
      return ui->openFrameBox(c.label);
    case Kind::kTabBox:
      return ui->openTabBox(c.label);
    case Kind::kHorizontalBox:
      return ui->openHorizontalBox(c.label);
    case Kind::kVerticalBox:
      return ui->openVerticalBox(c.label);
    case Kind::kCloseBox:
      return ui->closeBox();
  }
}

// A row of P's table: a call and the member of P that is its zone (none for
// the grouping calls).
template <class P>
struct ZonedControl {
  Control control;
  float P::*zone;
};

template <class P, int Inputs, int Outputs>
class Processor : public dsp {
 public:
  using Entry = ZonedControl<P>;
  static constexpr int kInputs = Inputs;
  static constexpr int kOutputs = Outputs;
  // No controls; P hides this with its own table.
  static constexpr std::array<Entry, 0> kDescription{};

  int getNumInputs() override { return Inputs; }
  int getNumOutputs() override { return Outputs; }
  // The calls of P::kDescription, in its order.
  void buildUserInterface(UI* ui) override {
    for (const Entry& e : P::kDescription) declare(ui, e.control, zoneOf(e));
  }
  void init(int samplingRate) override { instanceInit(samplingRate); }
  virtual void instanceInit(int) {}
  void compute(int count, float** inputs, float** outputs) override {
    self().block(count, inputs, outputs);
  }

  // The per-block rule, unless P hides it with its own.
  void block(int count, float** inputs, float** outputs) { eachSample(count, inputs, outputs); }

  // Writes P::sample(inputs, output, i) to each output sample, output by
  // output and in sample order: given an output vector as one of its inputs,
  // the rule reads the samples written before.
  void eachSample(int count, float** inputs, float** outputs) {
    for (int o = 0; o < Outputs; ++o) {
      float* out = outputs[o];
      for (int i = 0; i < count; ++i) out[i] = self().sample(inputs, o, i);
    }
  }

 protected:
  ~Processor() = default;

  // Every zone of the table set to value.
  void setZones(float value) {
    for (const Entry& e : P::kDescription)
      if (e.zone) self().*e.zone = value;
  }
  // Every zone of the table set to its control's init (0 for buttons and
  // displays).
  void resetZones() {
    for (const Entry& e : P::kDescription)
      if (e.zone) self().*e.zone = e.control.init;
  }

  // The rows, one per call of contracts/ui.h.
  using Zone = float P::*;
  static constexpr Entry button(const char* label, Zone zone) {
    return {{Kind::kButton, label, 0, 0, 0, 0}, zone};
  }
  static constexpr Entry toggleButton(const char* label, Zone zone) {
    return {{Kind::kToggle, label, 0, 0, 0, 0}, zone};
  }
  static constexpr Entry checkButton(const char* label, Zone zone) {
    return {{Kind::kCheck, label, 0, 0, 0, 0}, zone};
  }
  static constexpr Entry verticalSlider(const char* label, Zone zone, float init, float min,
                                        float max, float step) {
    return {{Kind::kVerticalSlider, label, init, min, max, step}, zone};
  }
  static constexpr Entry horizontalSlider(const char* label, Zone zone, float init, float min,
                                          float max, float step) {
    return {{Kind::kHorizontalSlider, label, init, min, max, step}, zone};
  }
  static constexpr Entry numEntry(const char* label, Zone zone, float init, float min, float max,
                                  float step) {
    return {{Kind::kNumEntry, label, init, min, max, step}, zone};
  }
  static constexpr Entry numDisplay(const char* label, Zone zone, int precision) {
    return {{Kind::kNumDisplay, label, 0, 0, 0, 0, precision}, zone};
  }
  static constexpr Entry textDisplay(const char* label, Zone zone, float min, float max) {
    return {{Kind::kTextDisplay, label, 0, min, max, 0}, zone};
  }
  static constexpr Entry horizontalBargraph(const char* label, Zone zone, float min, float max) {
    return {{Kind::kHorizontalBargraph, label, 0, min, max, 0}, zone};
  }
  static constexpr Entry verticalBargraph(const char* label, Zone zone, float min, float max) {
    return {{Kind::kVerticalBargraph, label, 0, min, max, 0}, zone};
  }
  static constexpr Entry openFrameBox(const char* label) { return box(Kind::kFrameBox, label); }
  static constexpr Entry openTabBox(const char* label) { return box(Kind::kTabBox, label); }
  static constexpr Entry openHorizontalBox(const char* label) {
    return box(Kind::kHorizontalBox, label);
  }
  static constexpr Entry openVerticalBox(const char* label) {
    return box(Kind::kVerticalBox, label);
  }
  static constexpr Entry closeBox() { return box(Kind::kCloseBox, nullptr); }

 private:
  static constexpr Entry box(Kind kind, const char* label) {
    return {{kind, label, 0, 0, 0, 0}, nullptr};
  }
  P& self() { return static_cast<P&>(*this); }
  float* zoneOf(const Entry& e) { return e.zone ? &(self().*e.zone) : nullptr; }
};

}  // namespace standin
