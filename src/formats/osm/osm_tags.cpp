#include "formats/osm/osm_tags.h"

namespace poi {

int OsmRemarkKeyRank(std::string_view key) {
  for (int i = 0; i < kNoRemarkKey; ++i) {
    if (kOsmRemarkKeys[i] == key) return i;
  }
  return kNoRemarkKey;
}

std::string OsmObjectName(char type, std::int64_t id) { return std::string(1, type).append(std::to_string(id)); }

std::string AsciiForMessage(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F ? c : '?';
  return out;
}

}  // namespace poi
