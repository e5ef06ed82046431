#pragma once
// How the tags of an OSM object fill a record, for both of our OSM readers
// (libosmium's objects and our own XML nodes): name and description, the
// address under addr:*, our own keys under poi:, and for a POI without a
// description its kind ("amenity=fuel") as the remark.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formats/fields/map_fields.h"
#include "formats/osm/osm_format.h"

namespace poi {

// The rank of a key among those that give the remark, lower first; none
// for other keys.
inline constexpr std::string_view kOsmRemarkKeys[] = {"amenity", "shop",  "tourism", "leisure",
                                                      "office",  "craft", "historic"};
inline constexpr int kNoRemarkKey = static_cast<int>(std::size(kOsmRemarkKeys));
int OsmRemarkKeyRank(std::string_view key);

// "n123", "w45", "r6": an object as OSM tools name it.
std::string OsmObjectName(char type, std::int64_t id);

// A text from the file or from libosmium, which may be any bytes, for a
// message: ASCII as it is, every other byte '?'.
std::string AsciiForMessage(std::string_view text);

// Hands the tags to the builder that Start() has begun; `tags` iterates over
// objects with key() and value() (osmium::TagList, or our own).
template <typename Tags>
void TakeOsmTags(const Tags& tags, MapRecordBuilder& builder) {
  std::string_view remarkKey, remarkValue;
  int remarkRank = kNoRemarkKey;
  for (const auto& tag : tags) {
    const std::string_view key = tag.key();
    bool escaped = false;
    if (key == kOsmNameKey) {
      builder.Name().assign(tag.value());
    } else if (key == kOsmDescriptionKey) {
      builder.Remark().assign(tag.value());
    } else if (const std::optional<MapField> field = MapFieldOfKey(key, escaped)) {
      builder.Field(*field, escaped).assign(tag.value());
    } else if (const int rank = OsmRemarkKeyRank(key); rank < remarkRank) {
      remarkRank = rank;
      remarkKey = key;
      remarkValue = tag.value();
    }
  }
  // The builder takes its comment for the remark when there is no
  // description.
  if (remarkRank != kNoRemarkKey) builder.Comment().assign(remarkKey).append("=").append(remarkValue);
}

}  // namespace poi
