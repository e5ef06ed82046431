/*
 * Helpers shared by the OSM reader and writer code: a key's rank among the remark keys, object
 * names such as "n123", the "@id" property such as "node/123", and a printable-ASCII copy of
 * arbitrary bytes for messages.
 */
#include "formats/osm/osm_tags.h"

#include <charconv>

namespace poi {

int OsmRemarkKeyRank(std::string_view key) {
  for (int i = 0; i < kNoRemarkKey; ++i) {
    if (kOsmRemarkKeys[i] == key) return i;
  }
  // Keys outside the list all share the worst rank, so OsmRemarkTag never takes them.
  return kNoRemarkKey;
}

std::string OsmObjectName(char type, std::int64_t id) { return std::string(1, type).append(std::to_string(id)); }

std::string_view OsmTypeWord(char type) {
  switch (type) {
    case 'n':
      return "node";
    case 'w':
      return "way";
    case 'r':
      return "relation";
    default:
      return "object";
  }
}

void AddOsmId(MapRecordBuilder& builder, char type, std::int64_t id) {
  char digits[24];
  // 24 chars hold any int64 in decimal, at most 20 with its sign.
  const char* end = std::to_chars(digits, digits + sizeof digits, id).ptr;
  AddOsmId(builder, type, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void AddOsmId(MapRecordBuilder& builder, char type, std::string_view id) {
  builder.Property(kOsmIdKey).append(OsmTypeWord(type)).append("/").append(id);
}

std::string AsciiForMessage(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F ? c : '?';
  return out;
}

}  // namespace poi
