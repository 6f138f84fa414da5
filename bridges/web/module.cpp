// The WebAssembly module's interface: plain functions over numbers and
// addresses in the module's memory, called by a few lines of JavaScript
// (site/movra_module.js) in node, on the page and in its audio worklet. The
// module has no imports that do anything: no file system, no clock.
//
// An instance owns one processor and its vectors: an input vector per inlet
// and one output vector, each kCapacity samples long; compute runs the
// processor over a stretch of them. For renders, each inlet may also be
// given a source as `movra render --in` takes it (a number or breakpoints),
// which fill writes into the input vectors.
#include <cstdint>
#include <new>
#include <vector>

#include "bridges/web/voices.h"
#include "movra/inlet_signal.h"

#define MOVRA_EXPORT(name) extern "C" __attribute__((used, export_name(#name)))

namespace {

constexpr int kCapacity = 4096;

struct Instance {
  const movra_web::Voice* voice = nullptr;
  dsp* processor = nullptr;
  int rate = 0;
  std::vector<float> storage;  // inlets' vectors, then the output's
  std::vector<float*> inputs;
  float* output = nullptr;
  std::vector<movra::InletSignal> sources;
  std::vector<double> points;  // breakpoints being handed in: time, value, ...

  ~Instance() {
    if (processor) voice->release(processor);
  }
};

bool validVoice(int v) {
  return v >= 0 && v < movra_web::voiceCount();
}

bool validInlet(int v, int k) {
  return validVoice(v) && k >= 0 && k < movra_web::voice(v).table->inletCount;
}

const movra::ControlInfo& control(int v, int k) {
  return movra_web::voice(v).controls[k];
}

const movra::WebView& web(int v) {
  return *movra_web::voice(v).web;
}

}  // namespace

MOVRA_EXPORT(movra_voice_count) int voiceCount() {
  return movra_web::voiceCount();
}

MOVRA_EXPORT(movra_voice_name) const char* voiceName(int v) {
  return validVoice(v) ? movra_web::voice(v).table->className : nullptr;
}

MOVRA_EXPORT(movra_inlet_count) int inletCount(int v) {
  return validVoice(v) ? movra_web::voice(v).table->inletCount : 0;
}

// What: 0 symbol, 1 meaning, 2 unit, 3 the control's name (null for an
// inlet held at 0).
MOVRA_EXPORT(movra_inlet_text) const char* inletText(int v, int k, int what) {
  if (!validInlet(v, k)) return nullptr;
  const movra::InletInfo& info = movra_web::voice(v).table->inlets[k];
  switch (what) {
    case 0:
      return info.symbol;
    case 1:
      return info.meaning;
    case 2:
      return info.unit;
    case 3:
      return control(v, k).name;
    default:
      return nullptr;
  }
}

// What: 0 minimum, 1 default, 2 maximum, 3 whole numbers only (1 or 0).
MOVRA_EXPORT(movra_inlet_number) float inletNumber(int v, int k, int what) {
  if (!validInlet(v, k)) return 0.0f;
  const movra::ControlInfo& c = control(v, k);
  switch (what) {
    case 0:
      return c.minimum;
    case 1:
      return c.defaultValue;
    case 2:
      return c.maximum;
    case 3:
      return c.integer ? 1.0f : 0.0f;
    default:
      return 0.0f;
  }
}

// Which: 0 the note's frequency, 1 its velocity, 2 its reset; -1 for none.
MOVRA_EXPORT(movra_note_inlet) int noteInlet(int v, int which) {
  if (!validVoice(v)) return -1;
  switch (which) {
    case 0:
      return web(v).noteFrequency;
    case 1:
      return web(v).noteVelocity;
    case 2:
      return web(v).noteReset;
    default:
      return -1;
  }
}

MOVRA_EXPORT(movra_envelope_count) int envelopeCount(int v) {
  return validVoice(v) ? web(v).shapeCount : 0;
}

MOVRA_EXPORT(movra_envelope_size) int envelopeSize(int v) {
  return validVoice(v) ? web(v).shapeSize : 0;
}

// The table that selector value `selector` picks.
MOVRA_EXPORT(movra_envelope) const float* envelope(int v, int selector) {
  if (!validVoice(v) || selector < 0 || selector >= web(v).shapeCount) return nullptr;
  return web(v).shape(selector);
}

// The inlets that pick an envelope (j = 0, 1); -1 for none.
MOVRA_EXPORT(movra_envelope_selector) int envelopeSelector(int v, int j) {
  if (!validVoice(v) || j < 0 || j > 1) return -1;
  return web(v).shapeSelectors[j];
}

MOVRA_EXPORT(movra_capacity) int capacity() {
  return kCapacity;
}

// A new instance of voice v at `rate` samples per second, every input 0;
// null where v is no voice or memory ran out.
MOVRA_EXPORT(movra_new) Instance* newInstance(int v, int rate) {
  if (!validVoice(v)) return nullptr;
  Instance* x = new (std::nothrow) Instance;
  if (!x) return nullptr;
  x->voice = &movra_web::voice(v);
  x->processor = x->voice->create();
  const int inlets = x->voice->table->inletCount;
  x->storage.assign(static_cast<size_t>(inlets + 1) * kCapacity, 0.0f);
  for (int k = 0; k < inlets; ++k) x->inputs.push_back(x->storage.data() + k * kCapacity);
  x->output = x->storage.data() + inlets * kCapacity;
  x->sources.resize(inlets);
  x->rate = rate;
  x->processor->init(rate);
  return x;
}

MOVRA_EXPORT(movra_delete) void deleteInstance(Instance* x) {
  delete x;
}

// The voice's state as a new instance's.
MOVRA_EXPORT(movra_restart) void restart(Instance* x) {
  x->processor->init(x->rate);
}

MOVRA_EXPORT(movra_input) float* input(Instance* x, int k) {
  return k >= 0 && k < x->voice->table->inletCount ? x->inputs[k] : nullptr;
}

MOVRA_EXPORT(movra_output) float* output(Instance* x) {
  return x->output;
}

// Runs the processor over samples offset .. offset + count - 1 of the
// vectors (0 <= offset, offset + count <= the capacity).
MOVRA_EXPORT(movra_compute) void compute(Instance* x, int offset, int count) {
  if (offset < 0 || count <= 0 || offset + count > kCapacity) return;
  const int inlets = x->voice->table->inletCount;
  float* in[movra_web::kMaxInlets];
  for (int k = 0; k < inlets; ++k) in[k] = x->inputs[k] + offset;
  float* out = x->output + offset;
  x->processor->compute(count, in, &out);
}

// Inlet k's source: a number held throughout.
MOVRA_EXPORT(movra_source_constant) void sourceConstant(Instance* x, int k, double value) {
  if (k >= 0 && k < x->voice->table->inletCount)
    x->sources[k] = movra::InletSignal::constant(value);
}

// Room for `count` breakpoints (time in seconds, value, ...), to be written
// before movra_source_breakpoints takes them.
MOVRA_EXPORT(movra_points) double* points(Instance* x, int count) {
  if (count <= 0) return nullptr;
  x->points.assign(static_cast<size_t>(count) * 2, 0.0);
  return x->points.data();
}

// Inlet k's source: the breakpoints just written (times non-decreasing).
MOVRA_EXPORT(movra_source_breakpoints) void sourceBreakpoints(Instance* x, int k) {
  if (k < 0 || k >= x->voice->table->inletCount || x->points.empty()) return;
  std::vector<movra::Breakpoint> list;
  for (size_t i = 0; i + 1 < x->points.size(); i += 2)
    list.push_back({x->points[i], x->points[i + 1]});
  x->sources[k] = movra::InletSignal::breakpoints(std::move(list), x->rate);
}

// Writes samples start .. start + count - 1 of every source into the
// vectors, from their first sample on (start is a whole number of samples).
MOVRA_EXPORT(movra_fill) void fill(Instance* x, double start, int count) {
  if (count <= 0 || count > kCapacity) return;
  for (int k = 0; k < x->voice->table->inletCount; ++k)
    x->sources[k].fill(static_cast<int64_t>(start), count, x->inputs[k]);
}
