// Assistance texts for the inlets and the outlet, and the per-control
// parameter messages.
#include <cstdio>
#include <new>
#include <string>

#include "hostglue/movra_glue.h"
#include "registry/msp_ui.h"

namespace {

enum : long { kInlet = 1, kOutlet = 2 };

// Posts one line per control, in label order.
void postControls(const mspUI& registry) {
  for (const auto& entry : registry.controls()) {
    char line[64] = "";
    entry.second->toString(line, sizeof line);
    post("%s", line);  // a label may hold a percent sign
  }
}

}  // namespace

void movra_assist(void* record, void*, long kind, long index, char* text) noexcept {
  movra* x = static_cast<movra*>(record);
  const long inputs = x->pProcessor->getNumInputs();
  if (kind == kInlet) {
    if (index == 0 && inputs == 0) {
      std::sprintf(text, "(signal) : Unused Input");
    } else if (index == 0) {
      std::sprintf(text, "(signal) : Audio Input %ld", 1L);
      post("------------------");
      postControls(*x->pRegistry);
    } else if (index > 0 && index < inputs) {
      std::sprintf(text, "(signal) : Audio Input %ld", index + 1);
    }
  } else if (kind == kOutlet) {
    // Any index is answered; the count wraps instead of overflowing at the top.
    const long number = static_cast<long>(static_cast<unsigned long>(index) + 1UL);
    std::sprintf(text, "(signal) : Audio Output %ld", number);
  }
}

void movra_method(void* record, symbol* selector, short argc, atom* argv) noexcept {
  movra* x = static_cast<movra*>(record);
  if (argc < 1 || argv[0].a_type != A_FLOAT) return;
  try {
    const std::string label(selector->s_name);
    if (x->pRegistry->hasControl(label)) {
      x->pRegistry->setControlValue(label, double(argv[0].a_w.w_float));
    }
  } catch (const std::bad_alloc&) {
    // The label's copy: a long label is copied to the heap.
    postRefusal("message ignored", "out of memory for", selector->s_name);
  }
}
