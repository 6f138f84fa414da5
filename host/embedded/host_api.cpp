// The host interface, defined for real: what a loaded bundle calls.
#include "host/host_api.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/embedded/allocation_faults.h"
#include "host/embedded/host_state.h"

using movra::host::ClassRecord;
using movra::host::PerformEntry;
using movra::host::detail::infoOf;
using movra::host::detail::ObjectInfo;
using movra::host::detail::state;

// The interface fixes `short type` as the last named parameter before the
// codes, and va_start needs that parameter (host_api.h). Every ABI we build
// for passes the short in a full slot (a register on x86-64 and AArch64, a
// 4-byte stack slot on i386), so va_start finds the codes after it; clang
// only warns that the language leaves it undefined.
#ifdef __clang__
#pragma clang diagnostic ignored "-Wvarargs"
#endif

namespace {

// Reads type codes up to the ending 0; `first` is the named one.
std::vector<short> readCodes(short first, va_list codes) {
  std::vector<short> out;
  for (int code = first; code != 0; code = va_arg(codes, int)) out.push_back(short(code));
  return out;
}

}  // namespace

extern "C" {

void setup(void** ident, method makefun, method freefun, short size, method menufun, short type,
           ...) {
  auto cls = std::make_unique<ClassRecord>();
  cls->name = state().loadingName;
  cls->size = size;
  cls->newRoutine = makefun;
  cls->freeRoutine = freefun;
  cls->menuRoutine = menufun;
  va_list codes;
  va_start(codes, type);
  cls->creationTypes = readCodes(type, codes);
  va_end(codes);
  state().settingUp = cls.get();
  if (ident) *ident = cls.get();
  state().classes.push_back(std::move(cls));
}

void addmess(method f, const char* selector, short type, ...) {
  ClassRecord* cls = state().settingUp;
  if (!cls || !selector) return;
  movra::host::BoundSelector bound;
  bound.selector = selector;
  bound.routine = f;
  va_list codes;
  va_start(codes, type);
  bound.types = readCodes(type, codes);
  va_end(codes);
  cls->selectors.push_back(std::move(bound));
}

void* newobject(void* cls) {
  if (movra::host::detail::allocationShouldFail(movra::host::Allocation::Record)) return nullptr;
  auto* klass = static_cast<ClassRecord*>(cls);
  const size_t size =
      klass && klass->size > short(sizeof(t_pxobject)) ? size_t(klass->size) : sizeof(t_pxobject);
  void* record = std::calloc(1, size);
  if (!record) return nullptr;
  auto info = std::make_unique<ObjectInfo>();
  info->cls = klass;
  auto* header = static_cast<t_pxobject*>(record);
  header->z_host[0] = info.get();
  header->z_host[1] = klass;
  state().objects.emplace(record, std::move(info));
  return record;
}

void* outlet_new(void* x, const char* type) {
  ObjectInfo* info = infoOf(x);
  if (!info) return nullptr;
  info->outletTypes.push_back(type ? type : "");
  // Outlets are numbered from 1, so the handle is never null; nothing here
  // reads it back.
  return reinterpret_cast<void*>(info->outletTypes.size());
}

void post(const char* fmt, ...) {
  if (!fmt) return;
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string line;
  if (length > 0) {
    line.resize(size_t(length) + 1);
    std::vsnprintf(&line[0], line.size(), fmt, again);
    line.resize(size_t(length));
  }
  va_end(again);
  movra::host::detail::postLine(std::move(line));
}

void z_add_signalmethod(void) {
  if (state().settingUp) state().settingUp->signalClass = true;
}

void z_dsp_setup(void* x, short nsignals) {
  if (ObjectInfo* info = infoOf(x)) info->signalInlets = nsignals < 0 ? 0 : nsignals;
}

void z_dsp_free(void* x) {
  if (ObjectInfo* info = infoOf(x)) {
    info->chain.clear();
    ++info->dspFreeCount;
  }
}

void dsp_addv(t_perfroutine f, int n, void** vector) {
  ObjectInfo* info = state().compiling;
  if (!info || !f || n < 0 || (n > 0 && !vector)) return;
  PerformEntry entry;
  entry.routine = f;
  entry.count = n;
  entry.vector = vector;
  entry.w.assign(size_t(n) + 1, 0);
  entry.w[0] = reinterpret_cast<t_int>(info);  // the host's own entry
  for (int i = 0; i < n; ++i) entry.w[size_t(i) + 1] = reinterpret_cast<t_int>(vector[i]);
  info->chain.push_back(std::move(entry));
}

float sys_getsr(void) {
  return state().samplingRate;
}

}  // extern "C"
