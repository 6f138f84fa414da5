// selvan with control ports: each control is held through the block as a
// constant signal on the inlet it names.
#include "bridges/lv2/control_ports.h"
#include "bridges/lv2/held_inputs.h"
#include "bridges/lv2/host_features.h"
#include "bridges/lv2/plugins.h"
#include "contracts/sampling_rate.h"
#include "hostglue/fp_mode.h"
#include "voices/selvan/selvan.h"

namespace movra_lv2 {
namespace {

// The piece length given at construction sizes the held buffers, and so limits how many samples
// run passes to compute at once.
struct SelvanInstance {
  explicit SelvanInstance(int piece) : held(piece) {}
  selvan::mydsp processor;
  HeldInputs held;
  const float* controls[selvan_port::kControls] = {};
  float* out = nullptr;
};

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
  const int piece = pieceLength(features, findMap(features));
  auto* x = newOrNull<SelvanInstance>(piece);
  if (!x) return nullptr;
  x->processor.init(truncatedSamplingRate(rate));
  return x;
}

void connect(LV2_Handle h, uint32_t port, void* data) {
  auto* x = static_cast<SelvanInstance*>(h);
  // Control port indices double as slots in controls; an index that is neither a control nor kOut
  // is ignored.
  if (port < selvan_port::kControls) {
    x->controls[port] = static_cast<const float*>(data);
  } else if (port == selvan_port::kOut) {
    x->out = static_cast<float*>(data);
  }
}

// Re-activation starts the voice over as a new instance would.
void activate(LV2_Handle h) {
  auto* x = static_cast<SelvanInstance*>(h);
  // The host passes no rate on activation, so the one the processor keeps is used again.
  x->processor.instanceInit(x->processor.iSampleRate);
}

void run(LV2_Handle h, uint32_t count) {
  auto* x = static_cast<SelvanInstance*>(h);
  fpmode::setFlushToZero();
  const PluginInfo& table = selvanControls();
  for (int p = 0; p < selvan_port::kControls; ++p) {
    const PortInfo& port = table.ports[p];
    // A control port that is not connected reads as its default. The value is read once per run,
    // so a control changes only between runs, not between the pieces of one.
    const float raw = x->controls[p] ? *x->controls[p] : port.defaultValue;
    x->held.hold(port.inlet, controlValue(port, raw));
  }
  const int total = static_cast<int>(count);
  for (int pos = 0; pos < total;) {
    const int left = total - pos;
    // With a capacity of 256 and a count of 600, compute gets 256, 256 and then 88 samples. A
    // count of 0 skips the loop, so the output pointer is not used.
    const int n = left < x->held.capacity() ? left : x->held.capacity();
    // compute takes an array of output pointers; the address of this local serves as an array of
    // one, moved on by pos for each piece.
    float* out = x->out + pos;
    x->processor.compute(n, x->held.prepare(n), &out);
    pos += n;
  }
}

void cleanup(LV2_Handle h) {
  delete static_cast<SelvanInstance*>(h);
}

const void* noExtension(const char*) {
  return nullptr;
}

const LV2_Descriptor kSelvan = {
    MOVRA_LV2_URI("selvan"), instantiate, connect, activate, run, nullptr, cleanup, noExtension};

}  // namespace

const LV2_Descriptor* selvanDescriptor() {
  return &kSelvan;
}

}  // namespace movra_lv2
