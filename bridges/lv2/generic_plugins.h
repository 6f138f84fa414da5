// The two plugins the bridge makes of any voice: the CV variant, the voice
// as it is, and the control plugin, a control port per inlet the voice's
// table shows as a control. A voice that brings its own LV2 plugin
// (Voice::Lv2Plugin) has that one in place of the control plugin.
#pragma once

#include <lv2/core/lv2.h>

#include <new>

#include "bridges/lv2/control_ports.h"
#include "bridges/lv2/held_buffers.h"
#include "bridges/lv2/host_features.h"
#include "bridges/lv2/plugins.h"
#include "contracts/sampling_rate.h"
#include "hostglue/fp_mode.h"

namespace movra_lv2 {

// The CV variant: the host's CV buffers go straight to compute, which reads
// every input sample before it writes the output sample, so the host may
// connect the output to the same memory as an input.
template <class Voice>
struct CvPlugin {
  using Processor = typename Voice::Processor;
  static constexpr int kInputs = Voice::kTable.inletCount;

  struct Instance {
    Processor processor;
    float* ports[kInputs + 1] = {};
  };

  static LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                                const LV2_Feature* const*) {
    auto* x = new (std::nothrow) Instance;
    if (!x) return nullptr;
    // The rate truncated to an integer, as the voices take it everywhere.
    x->processor.init(truncatedSamplingRate(rate));
    return x;
  }

  static void connect(LV2_Handle h, uint32_t port, void* data) {
    auto* x = static_cast<Instance*>(h);
    if (port <= kInputs) x->ports[port] = static_cast<float*>(data);
  }

  // Computed with flush-to-zero, as the perform routine computes; the
  // host's thread gets its own mode back.
  static void run(LV2_Handle h, uint32_t count) {
    const fpmode::FlushedCall flushed;
    auto* x = static_cast<Instance*>(h);
    x->processor.compute(static_cast<int>(count), x->ports, x->ports + kInputs);
  }

  static constexpr LV2_Descriptor kDescriptor =
      describe(PluginUri<Voice, &kCvSuffix>::get(), instantiate, connect, startOver<Instance>, run,
               deleteInstance<Instance>);
};

// The control plugin: each control is held through the block as a constant
// signal on the inlet it names; an inlet without a control holds 0.
template <class Voice>
struct ControlPlugin {
  using Processor = typename Voice::Processor;
  using Ports = ControlPorts<Voice>;

  struct Instance {
    explicit Instance(int piece) : held(piece) {}
    Processor processor;
    HeldBuffers<Voice::kTable.inletCount> held;
    const float* controls[Ports::kControls] = {};
    float* out = nullptr;
  };

  static LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                                const LV2_Feature* const* features) {
    const int piece = pieceLength(features, findMap(features));
    auto* x = newOrNull<Instance>(piece);
    if (!x) return nullptr;
    x->processor.init(truncatedSamplingRate(rate));
    return x;
  }

  static void connect(LV2_Handle h, uint32_t port, void* data) {
    auto* x = static_cast<Instance*>(h);
    if (port < static_cast<uint32_t>(Ports::kControls)) {
      x->controls[port] = static_cast<const float*>(data);
    } else if (port == static_cast<uint32_t>(Ports::kOut)) {
      x->out = static_cast<float*>(data);
    }
  }

  static void run(LV2_Handle h, uint32_t count) {
    const fpmode::FlushedCall flushed;
    auto* x = static_cast<Instance*>(h);
    for (int p = 0; p < Ports::kControls; ++p) {
      const PortInfo& port = Ports::kPorts[p];
      const float raw = x->controls[p] ? *x->controls[p] : port.defaultValue;
      x->held.hold(port.inlet, controlValue(port, raw));
    }
    const int total = static_cast<int>(count);
    for (int pos = 0; pos < total;) {
      const int left = total - pos;
      const int n = left < x->held.capacity() ? left : x->held.capacity();
      float* out = x->out + pos;
      x->processor.compute(n, x->held.prepare(n), &out);
      pos += n;
    }
  }

  static constexpr LV2_Descriptor kDescriptor =
      describe(PluginUri<Voice, &kNoSuffix>::get(), instantiate, connect, startOver<Instance>, run,
               deleteInstance<Instance>);
};

template <class Voice>
const LV2_Descriptor* controlDescriptor() {
  if constexpr (HasOwnPlugin<Voice>::value) {
    return Voice::Lv2Plugin::descriptor();
  } else {
    return &ControlPlugin<Voice>::kDescriptor;
  }
}

template <class Voice>
const LV2_Descriptor* cvDescriptor() {
  return &CvPlugin<Voice>::kDescriptor;
}

}  // namespace movra_lv2
