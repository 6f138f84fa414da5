// Class registration at load, and the creation and release of instances.
#include <cstdlib>
#include <string>

#include "hostglue/movra_glue.h"
#include "hostglue/processor_binding.h"
#include "registry/msp_ui.h"

void* movra_class = nullptr;

namespace {

// The host's rate, truncated toward zero, as every processor is given it.
int hostSamplingRate() {
  return static_cast<int>(sys_getsr());
}

}  // namespace

// The bundle's entry point, called once per load; the only exported symbol.
__attribute__((visibility("default"))) int main() {
  setup(&movra_class, asMethod(movra_new), asMethod(movra_free), short(sizeof(movra)), nullptr,
        A_DEFFLOAT, 0);

  // A throw-away processor and registry, only to learn the control labels.
  dsp* processor = createProcessor();
  mspUI* registry = new mspUI();
  if (initAtLoad()) processor->init(hostSamplingRate());
  processor->buildUserInterface(registry);

  for (const auto& entry : registry->controls()) {
    const std::string label = entry.second->GetName();
    addmess(asMethod(movra_method), label.c_str(), A_GIMME, 0);
  }
  addmess(asMethod(movra_dsp), "dsp", A_CANT, 0);
  addmess(asMethod(movra_assist), "assist", A_CANT, 0);
  z_add_signalmethod();

  delete registry;
  releaseProcessor(processor);
  post("Movra DSP object");
  return 0;
}

void* movra_new(symbol*, short, atom*) {
  movra* x = static_cast<movra*>(newobject(movra_class));
  x->pProcessor = createProcessor();
  x->pRegistry = new mspUI();
  x->pProcessor->init(hostSamplingRate());
  x->pProcessor->buildUserInterface(x->pRegistry);

  const int inputs = x->pProcessor->getNumInputs();
  const int outputs = x->pProcessor->getNumOutputs();
  x->pArgs = static_cast<void**>(std::calloc(inputs + outputs + 2, sizeof(void*)));
  z_dsp_setup(x, short(inputs));
  for (int i = 0; i < outputs; ++i) outlet_new(x, "signal");
  x->x_obj.z_misc = Z_NO_INPLACE;
  return x;
}

void movra_free(void* record) {
  movra* x = static_cast<movra*>(record);
  // Out of the chain first, so no perform call sees what is released below.
  z_dsp_free(x);
  if (x->pProcessor) releaseProcessor(x->pProcessor);
  if (x->pRegistry) delete x->pRegistry;
  if (x->pArgs) std::free(x->pArgs);
}
