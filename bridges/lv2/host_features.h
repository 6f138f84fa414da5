// What the plugins take from the host's features at instantiate.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

namespace movra_lv2 {

// Block buffers hold this many samples when the host states no maximum
// block length; longer runs are processed in pieces of this size.
inline constexpr int kDefaultPiece = 256;
// A stated maximum above this is processed in pieces of this size, which
// bounds the memory taken per instance.
inline constexpr int kLargestPiece = 16384;

// The host's urid:map, or nullptr.
const LV2_URID_Map* findMap(const LV2_Feature* const* features);

// The size of the block buffers: the host's bufsz:maxBlockLength option if
// it gives one (read through `map`), else kDefaultPiece; within 1..kLargestPiece.
int pieceLength(const LV2_Feature* const* features, const LV2_URID_Map* map);

}  // namespace movra_lv2
