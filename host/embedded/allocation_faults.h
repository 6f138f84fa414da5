// Allocation failures made on purpose, to test how a bundle copes with them.
//
// The host's own newobject can be made to return null for any bundle. The
// allocations a bundle makes itself (operator new, calloc) can be made to
// fail only in a bundle linked with ALLOCATION_HOOKS (movra_add_bundle),
// whose allocation calls come here first. Not for use while another thread
// runs a perform routine of a hooked bundle.
#pragma once

#include <cstddef>

namespace movra {
namespace host {

enum class Allocation {
  Record,       // newobject: returns null
  OperatorNew,  // operator new and new[] in a hooked bundle: throw std::bad_alloc
  Calloc,       // calloc in a hooked bundle: returns null
};

// The allocation of that kind that comes after `skip` more of them fails,
// once. Replaces any failure armed before for that kind.
void failAllocation(Allocation kind, int skip = 0);

// Disarms every failure that has not happened yet.
void clearAllocationFailures();

// Whether the armed failure of that kind has happened since it was armed.
bool allocationFailed(Allocation kind);

// How many allocations of that kind have been made (failed ones included)
// since the start of the process.
long allocationCount(Allocation kind);

// Blocks allocated through the hooks and not yet released through them.
std::size_t hookedBlocksLive();

// Records made by newobject and not yet freed.
std::size_t recordsLive();

namespace detail {
// Counts one allocation of that kind; true when it is the one to fail.
bool allocationShouldFail(Allocation kind);
}  // namespace detail

}  // namespace host
}  // namespace movra
