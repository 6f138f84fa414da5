// Failing allocations on purpose, and the allocation hooks of test bundles:
// a bundle linked with --wrap=<function> calls __wrap_<function> here.
#include "host/embedded/allocation_faults.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>

#include "host/embedded/host_state.h"

namespace movra {
namespace host {

namespace {

// Length of the per-kind arrays; slot() casts an Allocation straight to an index, so every
// enumerator must lie in 0 .. kKinds - 1.
constexpr int kKinds = 3;

struct Faults {
  // Guards every field below, since hooks may run on several threads.
  std::mutex lock;
  long count[kKinds] = {};
  long failAt[kKinds] = {-1, -1, -1};  // the count at which to fail; -1: none
  bool failed[kKinds] = {};
  // Blocks from calloc and from operator new share this set.
  std::unordered_set<void*> live;
};

Faults& faults() {
  static Faults f;
  return f;
}

int slot(Allocation kind) {
  return static_cast<int>(kind);
}

// Null is skipped, so a calloc that really failed leaves no entry.
void track(void* block) {
  if (!block) return;
  Faults& f = faults();
  std::lock_guard<std::mutex> hold(f.lock);
  f.live.insert(block);
}

void untrack(void* block) {
  if (!block) return;
  Faults& f = faults();
  std::lock_guard<std::mutex> hold(f.lock);
  f.live.erase(block);
}

// The operator new called here must be the real one: if this file were itself linked with the
// wrap, the hook would call itself without end.
void* hookedNew(std::size_t size) {
  if (detail::allocationShouldFail(Allocation::OperatorNew)) throw std::bad_alloc();
  void* block = ::operator new(size);
  track(block);
  return block;
}

void hookedDelete(void* block) {
  // Erased before the release: once freed, the address could be handed to another thread and
  // tracked again, and a late erase would drop that live block.
  untrack(block);
  ::operator delete(block);
}

}  // namespace

void failAllocation(Allocation kind, int skip) {
  Faults& f = faults();
  std::lock_guard<std::mutex> hold(f.lock);
  // With count 5 and skip 2, failAt is 7: the calls that find 5 and 6 succeed and the third fails.
  // A negative skip acts as 0, failing the next call.
  f.failAt[slot(kind)] = f.count[slot(kind)] + (skip > 0 ? skip : 0);
  f.failed[slot(kind)] = false;
}

// Disarms only: the counts and the failed flags keep their values.
void clearAllocationFailures() {
  Faults& f = faults();
  std::lock_guard<std::mutex> hold(f.lock);
  for (long& at : f.failAt) at = -1;
}

bool allocationFailed(Allocation kind) {
  Faults& f = faults();
  std::lock_guard<std::mutex> hold(f.lock);
  return f.failed[slot(kind)];
}

long allocationCount(Allocation kind) {
  Faults& f = faults();
  std::lock_guard<std::mutex> hold(f.lock);
  return f.count[slot(kind)];
}

std::size_t hookedBlocksLive() {
  Faults& f = faults();
  std::lock_guard<std::mutex> hold(f.lock);
  return f.live.size();
}

std::size_t recordsLive() {
  return detail::state().objects.size();
}

namespace detail {

bool allocationShouldFail(Allocation kind) {
  Faults& f = faults();
  std::lock_guard<std::mutex> hold(f.lock);
  const int k = slot(kind);
  // Compares the count before this call, then counts the call even if it fails. Counts start at 0,
  // so -1 never matches.
  const bool fail = f.count[k]++ == f.failAt[k];
  if (fail) {
    // Each arming fails one call; later ones succeed until failAllocation is called again.
    f.failAt[k] = -1;
    f.failed[k] = true;
  }
  return fail;
}

}  // namespace detail

}  // namespace host
}  // namespace movra

using movra::host::Allocation;

// The hooks. Mangled names, with m (j on 32-bit targets, y on 64-bit
// Windows) for size_t: _Znwm operator new, _Znam new[], _ZdlPv / _ZdlPvm
// delete (unsized, sized), _ZdaPv / _ZdaPvm delete[].
#if SIZE_MAX == 0xffffffffu
#define MOVRA_SIZE_MANGLED(name) name##j
#elif defined(_WIN64)
#define MOVRA_SIZE_MANGLED(name) name##y
#else
#define MOVRA_SIZE_MANGLED(name) name##m
#endif

extern "C" {

void* __wrap_calloc(std::size_t count, std::size_t size) {
  if (movra::host::detail::allocationShouldFail(Allocation::Calloc)) return nullptr;
  void* block = std::calloc(count, size);
  movra::host::track(block);
  return block;
}

void __wrap_free(void* block) {
  movra::host::untrack(block);
  std::free(block);
}

void* MOVRA_SIZE_MANGLED(__wrap__Znw)(std::size_t size) {
  return movra::host::hookedNew(size);
}
// Shares the OperatorNew count with the single-object form.
void* MOVRA_SIZE_MANGLED(__wrap__Zna)(std::size_t size) {
  return movra::host::hookedNew(size);
}
void __wrap__ZdlPv(void* block) {
  movra::host::hookedDelete(block);
}
void MOVRA_SIZE_MANGLED(__wrap__ZdlPv)(void* block, std::size_t) {
  movra::host::hookedDelete(block);
}
void __wrap__ZdaPv(void* block) {
  movra::host::hookedDelete(block);
}
void MOVRA_SIZE_MANGLED(__wrap__ZdaPv)(void* block, std::size_t) {
  movra::host::hookedDelete(block);
}

}  // extern "C"
