// The list of korvid~'s envelope tables, for the fill and for compute.
#pragma once

#include "voices/korvid/korvid.h"

namespace korvid {
namespace arithmetic {

// The nine envelope tables by index n (ftbl<n>), for every form of compute.
extern const float* const kEnvelopeTables[kEnvelopeCount];

}  // namespace arithmetic
}  // namespace korvid
