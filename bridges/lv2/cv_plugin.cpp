// The CV variants: the host's CV buffers go straight to compute, which reads
// every input sample before it writes the output sample, so the host may
// connect the output to the same memory as an input.
#include <new>

#include "bridges/lv2/control_ports.h"
#include "bridges/lv2/plugins.h"
#include "contracts/sampling_rate.h"
#include "hostglue/fp_mode.h"
#include "voices/korvid/korvid.h"
#include "voices/selvan/selvan.h"

namespace movra_lv2 {
namespace {

constexpr int kInputs = 11;

template <class Processor>
struct CvInstance {
  Processor processor;
  float* ports[kInputs + 1] = {};
};

template <class Processor>
LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const*) {
  auto* x = new (std::nothrow) CvInstance<Processor>;
  if (!x) return nullptr;
  // The rate truncated to an integer, as the voices take it everywhere.
  x->processor.init(truncatedSamplingRate(rate));
  return x;
}

template <class Processor>
void connect(LV2_Handle h, uint32_t port, void* data) {
  auto* x = static_cast<CvInstance<Processor>*>(h);
  if (port <= kInputs) x->ports[port] = static_cast<float*>(data);
}

// A host reinitialises an instance by deactivating and activating it: the
// voice starts over as a new instance would (phases and note state; the
// tables stay as they are).
template <class Processor>
void activate(LV2_Handle h) {
  auto* x = static_cast<CvInstance<Processor>*>(h);
  x->processor.instanceInit(x->processor.iSampleRate);
}

template <class Processor>
void run(LV2_Handle h, uint32_t count) {
  auto* x = static_cast<CvInstance<Processor>*>(h);
  // As the perform routine: flush-to-zero from now on, on this thread.
  fpmode::setFlushToZero();
  x->processor.compute(static_cast<int>(count), x->ports, x->ports + kInputs);
}

template <class Processor>
void cleanup(LV2_Handle h) {
  delete static_cast<CvInstance<Processor>*>(h);
}

const void* noExtension(const char*) {
  return nullptr;
}

template <class Processor>
constexpr LV2_Descriptor describe(const char* uri) {
  return {uri,     instantiate<Processor>, connect<Processor>, activate<Processor>, run<Processor>,
          nullptr, cleanup<Processor>,     noExtension};
}

const LV2_Descriptor kSelvanCv = describe<selvan::mydsp>(MOVRA_LV2_URI("selvan-cv"));
const LV2_Descriptor kKorvidCv = describe<korvid::mydsp>(MOVRA_LV2_URI("korvid-cv"));

}  // namespace

const LV2_Descriptor* selvanCvDescriptor() {
  return &kSelvanCv;
}

const LV2_Descriptor* korvidCvDescriptor() {
  return &kKorvidCv;
}

}  // namespace movra_lv2
