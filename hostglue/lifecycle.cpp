// Class registration at load, and the creation and release of instances.
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "contracts/sampling_rate.h"
#include "hostglue/movra_glue.h"
#include "hostglue/processor_binding.h"
#include "registry/msp_ui.h"

void* movra_class = nullptr;

namespace {

// The host's rate, truncated toward zero, as every processor is given it.
int hostSamplingRate() {
  return truncatedSamplingRate(sys_getsr());
}

// What an instance owns, made before the host's record. Whatever is still
// held when this goes out of scope is released: a refusal leaves nothing.
struct Parts {
  dsp* processor = nullptr;
  mspUI* registry = nullptr;
  void** args = nullptr;
  float** vectors = nullptr;

  Parts() = default;
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;
  // The registry before the processor, the order class registration ends in.
  ~Parts() {
    delete registry;
    if (processor) releaseProcessor(processor);
    std::free(args);
    std::free(vectors);
  }
};

// calloc of `count` entries of T; bad_alloc when there is no memory.
template <typename T>
T* zeroedArray(int count) {
  void* block = std::calloc(std::size_t(count > 0 ? count : 1), sizeof(T));
  if (!block) throw std::bad_alloc();
  return static_cast<T*>(block);
}

// The labels of the controls a processor declares, learnt from a throw-away
// processor and registry.
std::vector<std::string> controlLabels() {
  Parts parts;
  parts.processor = createProcessor();
  parts.registry = new mspUI();
  if (initAtLoad()) parts.processor->init(hostSamplingRate());
  parts.processor->buildUserInterface(parts.registry);
  std::vector<std::string> labels;
  for (const auto& entry : parts.registry->controls()) labels.push_back(entry.second->GetName());
  return labels;
}

}  // namespace

// The bundle's entry point, called once per load; the only exported symbol.
// Everything that allocates runs before the class is set up, so the class is
// registered whole or not at all. Returns 0, or 1 when it is not registered.
MOVRA_GLUE_ENTRY int main() {
  std::vector<std::string> labels;
  try {
    labels = controlLabels();
  } catch (const std::bad_alloc&) {
    postRefusal("class not registered", "out of memory");
    return 1;
  } catch (const std::exception& e) {
    postRefusal("class not registered", e.what());
    return 1;
  } catch (...) {
    postRefusal("class not registered", "unknown failure");
    return 1;
  }

  setup(&movra_class, asMethod(movra_new), asMethod(movra_free), short(sizeof(movra)), nullptr,
        A_DEFFLOAT, 0);
  for (const std::string& label : labels)
    addmess(asMethod(movra_method), label.c_str(), A_GIMME, 0);
  addmess(asMethod(movra_dsp), "dsp", A_CANT, 0);
  addmess(asMethod(movra_assist), "assist", A_CANT, 0);
  z_add_signalmethod();
  post("Movra DSP object");
  return 0;
}

// Everything that can fail is made before the host's record: the host
// interface has no way to give a record back, so a refusal after newobject
// would leave it behind.
void* movra_new(symbol*, short, atom*) noexcept {
  const char* step = "its processor";
  try {
    Parts parts;
    parts.processor = createProcessor();
    step = "its controls";
    parts.registry = new mspUI();
    parts.processor->init(hostSamplingRate());
    parts.processor->buildUserInterface(parts.registry);
    step = "its signal vectors";
    const int inputs = parts.processor->getNumInputs();
    const int outputs = parts.processor->getNumOutputs();
    parts.args = zeroedArray<void*>(inputs + outputs + 2);
    parts.vectors = zeroedArray<float*>(inputs + outputs);

    movra* x = static_cast<movra*>(newobject(movra_class));
    if (!x) {
      postRefusal("cannot create an instance", "the host has no record for it");
      return nullptr;
    }
    x->pProcessor = std::exchange(parts.processor, nullptr);
    x->pRegistry = std::exchange(parts.registry, nullptr);
    x->pArgs = std::exchange(parts.args, nullptr);
    x->pVectors = std::exchange(parts.vectors, nullptr);
    x->nInputs = inputs;
    x->nOutputs = outputs;
    z_dsp_setup(x, short(inputs));
    for (int i = 0; i < outputs; ++i) outlet_new(x, "signal");
    x->x_obj.z_misc = Z_NO_INPLACE;
    return x;
  } catch (const std::bad_alloc&) {
    postRefusal("cannot create an instance", "out of memory for", step);
  } catch (const std::exception& e) {
    postRefusal("cannot create an instance", e.what());
  } catch (...) {
    postRefusal("cannot create an instance", "unknown failure");
  }
  return nullptr;
}

void movra_free(void* record) noexcept {
  movra* x = static_cast<movra*>(record);
  // Out of the chain first, so no perform call sees what is released below.
  z_dsp_free(x);
  if (x->pProcessor) releaseProcessor(x->pProcessor);
  if (x->pRegistry) delete x->pRegistry;
  if (x->pArgs) std::free(x->pArgs);
  if (x->pVectors) std::free(x->pVectors);
}
