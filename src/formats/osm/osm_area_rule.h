#pragma once
// Which ways and relations become areas under --areas, asked of an object
// alone, before its nodes' positions are known; libosmium's rule, which
// our two readers apply alike:
// - a way of four nodes at least whose ends are the same node, unless it
//   says area=no;
// - a relation of type multipolygon or boundary with a way among its
//   members.
// Without --areas the named ones (those the tag filter takes) are counted
// for one warning at the end of the input; the others, open ways such as
// streets and relations such as routes, are no POI under any option and
// are counted without a word.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/run_notes.h"

namespace poi {

inline constexpr UntakenKind kUntakenWay{"benannter Weg", "benannte Wege", "--areas"};
inline constexpr UntakenKind kUntakenRelation{"benannte Relation", "benannte Relationen", "--areas"};

// Whether the tags hold key=value; `tags` as for OsmTagFilter::MatchesAny.
template <typename Tags>
bool OsmHasTag(const Tags& tags, std::string_view key, std::string_view value) {
  for (const auto& tag : tags) {
    if (tag.key() == key && tag.value() == value) return true;
  }
  return false;
}

template <typename Tags>
bool OsmWayMayBeArea(std::size_t nodes, std::int64_t firstNode, std::int64_t lastNode, const Tags& tags) {
  return nodes > 3 && firstNode == lastNode && !OsmHasTag(tags, "area", "no");
}

template <typename Tags>
bool OsmRelationMayBeArea(const Tags& tags, bool hasWayMember) {
  return hasWayMember && (OsmHasTag(tags, "type", "multipolygon") || OsmHasTag(tags, "type", "boundary"));
}

}  // namespace poi
