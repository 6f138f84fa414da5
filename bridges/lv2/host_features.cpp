/*
 * Finds host features by URI and derives the block buffer length from them, falling back to
 * kDefaultPiece when the options, the map or a usable entry is absent.
 */
#include "bridges/lv2/host_features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <cstring>

namespace movra_lv2 {
namespace {

const void* featureData(const LV2_Feature* const* features, const char* uri) {
  if (!features) return nullptr;
  for (int i = 0; features[i]; ++i) {
    if (std::strcmp(features[i]->URI, uri) == 0) return features[i]->data;
  }
  return nullptr;
}

}  // namespace

const LV2_URID_Map* findMap(const LV2_Feature* const* features) {
  return static_cast<const LV2_URID_Map*>(featureData(features, LV2_URID__map));
}

int pieceLength(const LV2_Feature* const* features, const LV2_URID_Map* map) {
  const auto* options =
      static_cast<const LV2_Options_Option*>(featureData(features, LV2_OPTIONS__options));
  if (!options || !map) return kDefaultPiece;
  // The host assigns these numbers at run time, so option keys and types can only be compared once
  // their URIs are mapped.
  const LV2_URID maxBlock = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
  const LV2_URID atomInt = map->map(map->handle, LV2_ATOM__Int);
  for (const LV2_Options_Option* o = options; o->key || o->value; ++o) {
    if (o->key != maxBlock || o->type != atomInt || o->size != sizeof(int32_t) || !o->value)
      continue;
    const int32_t length = *static_cast<const int32_t*>(o->value);
    // A stated length of 0 gives 256, 64 stays 64, and 40000 becomes 16384.
    if (length < 1) return kDefaultPiece;
    return length > kLargestPiece ? kLargestPiece : length;
  }
  return kDefaultPiece;
}

}  // namespace movra_lv2
