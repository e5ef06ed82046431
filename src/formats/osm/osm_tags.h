#pragma once
// How the tags of an OSM object fill a record, for both of our OSM readers
// (libosmium's objects and our own XML nodes): name and description, the
// address under addr:*, our own keys under poi:, every other tag as a
// property, and for a POI without a description its kind ("amenity=fuel")
// as the remark.

#include <cstdint>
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

// The tag whose "key=value" is the remark of an object without a
// description: the first one of the best-ranked key. The writer asks the
// same question, to leave out a description that the reader would make.
class OsmRemarkTag {
 public:
  void Offer(std::string_view key, std::string_view value) {
    const int rank = OsmRemarkKeyRank(key);
    if (rank >= rank_) return;
    rank_ = rank;
    key_ = key;
    value_ = value;
  }
  bool found() const { return rank_ != kNoRemarkKey; }
  void AppendTo(std::string& out) const { out.append(key_).append("=").append(value_); }
  // Whether `text` is exactly this tag as "key=value".
  bool Is(std::string_view text) const {
    return found() && text.size() == key_.size() + 1 + value_.size() && text.starts_with(key_) &&
           text[key_.size()] == '=' && text.ends_with(value_);
  }

 private:
  std::string_view key_, value_;
  int rank_ = kNoRemarkKey;
};

// "n123", "w45", "r6": an object as OSM tools name it in messages.
std::string OsmObjectName(char type, std::int64_t id);

// The property that names the object as OSM-to-GeoJSON exports do:
// "node/123", "way/45", "relation/6". The writer leaves it out.
inline constexpr std::string_view kOsmIdKey = "@id";
// The type as that property spells it, from libosmium's 'n', 'w', 'r'.
std::string_view OsmTypeWord(char type);
// Hands the property to the builder, before the tags: the first property
// of every OSM record, as in those exports, wherever the file puts the
// object's tags.
void AddOsmId(MapRecordBuilder& builder, char type, std::int64_t id);
void AddOsmId(MapRecordBuilder& builder, char type, std::string_view id);

// A text from the file or from libosmium, which may be any bytes, for a
// message: ASCII as it is, every other byte '?'.
std::string AsciiForMessage(std::string_view text);

// Hands the tags to the builder that Start() has begun; `tags` iterates over
// objects with key() and value() (osmium::TagList, or our own). The
// builder must not give properties fields by name (SetFieldsByName):
// OSM's keys mean what OSM says, and only its own ones fill fields.
template <typename Tags>
void TakeOsmTags(const Tags& tags, MapRecordBuilder& builder) {
  OsmRemarkTag remark;
  for (const auto& tag : tags) {
    const std::string_view key = tag.key();
    // name and description go to their places directly: as properties
    // they would lose to our exact poi:name_esc and poi:remark_esc and stay
    // behind as second copies.
    if (key == kOsmNameKey) {
      builder.Name().assign(tag.value());
    } else if (key == kOsmDescriptionKey) {
      builder.Remark().assign(tag.value());
    } else {
      // addr:* and poi:* go to their fields; every other tag stays, in the
      // file's order, and the one that gives the remark stays as well.
      builder.Property(key).assign(tag.value());
      remark.Offer(key, tag.value());
    }
  }
  // The builder takes its comment for the remark when there is no
  // description.
  if (remark.found()) {
    std::string& comment = builder.Comment();
    comment.clear();
    remark.AppendTo(comment);
  }
}

// The record of an element that a text reader (XML, JSON) has read whole:
// its id as the file writes it (none without one), its tags, its point.
template <typename Tags>
void FinishOsmRecord(MapRecordBuilder& builder, std::uint64_t line, char type, std::string_view id, const Tags& tags,
                     double lon, double lat, PoiRecord& record, const FormatSettings& settings) {
  builder.Start(line);
  if (!id.empty()) AddOsmId(builder, type, id);
  TakeOsmTags(tags, builder);
  builder.SetGeometry(lon, lat);
  builder.Finish(record, settings);
}

}  // namespace poi
