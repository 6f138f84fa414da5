// The list of korvid~'s envelope tables, for the fill and for compute.
#pragma once

#include "korvid.h"

namespace korvid {
namespace arithmetic {

// The nine envelope tables by index n (ftbl<n>), for the fill and for
// compute.
inline constexpr float* kEnvelopeTables[kEnvelopeCount] = {
    mydsp::ftbl0, mydsp::ftbl1, mydsp::ftbl2, mydsp::ftbl3, mydsp::ftbl4,
    mydsp::ftbl5, mydsp::ftbl6, mydsp::ftbl7, mydsp::ftbl8};

}  // namespace arithmetic
}  // namespace korvid
