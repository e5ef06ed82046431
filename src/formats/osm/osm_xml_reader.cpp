/*
 * Reads the nodes of an OSM XML document through the push parser and turns each one that has a tag
 * matching the filter into a queued record. StartElement collects a top-level node's id, lon, lat
 * and tags into reused members, and the node's EndElement builds and queues the record. Ways and
 * relations give no records: their node refs, member types and tags only decide whether they are
 * counted as possibly untaken areas or as skipped. FedReader calls Feed and Finish; Parse rewrites
 * the parser's errors with the last node id reached, while an error raised while building one node
 * already names that node and passes through unchanged.
 */
#include "formats/osm/osm_xml_reader.h"

#include <osmium/osm/location.hpp>

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fields/map_fields.h"
#include "formats/osm/osm_area_rule.h"
#include "formats/osm/osm_coordinate.h"
#include "formats/osm/osm_tag_filter.h"
#include "formats/osm/osm_tags.h"
#include "formats/parse/fed_reader.h"
#include "formats/parse/xml_push_parser.h"
#include "poi/errors.h"

namespace poi {
namespace {

class OsmXmlNodeReader final : public FedReader, private XmlPushParser::Handler {
 public:
  OsmXmlNodeReader(InputFile& in, const FormatSettings& settings, RunNotes& notes)
      : FedReader(in), settings_(settings), notes_(notes), filter_(OsmTagFilter::ForSetting(settings.osmTags)),
        builder_(notes), parser_(*this) {
    builder_.SetFieldsByName(false);
  }

 private:
  struct Tag {
    std::string k, v;
    std::string_view key() const { return k; }
    std::string_view value() const { return v; }
  };
  // Which depth-2 element is open; None between them and inside the root.
  enum class Object : std::uint8_t { None, Node, Way, Relation };
  // The tags of the current object; they keep their capacity.
  struct Tags {
    const Tag* begin() const { return list.data(); }
    const Tag* end() const { return list.data() + count; }
    // Only the first count entries belong to the current object; later ones are leftovers whose
    // strings keep their capacity, and begin/end expose just the live ones to the filter and the
    // record builder.
    std::vector<Tag> list;
    std::size_t count = 0;
  };

  void Feed(std::string_view block) override { Parse([&] { parser_.Feed(block); }); }
  void Finish() override { Parse([&] { parser_.Finish(); }); }
  std::uint64_t ParserLine() const override { return parser_.Line(); }

  // The parser's own failures say where the reading got to.
  template <typename F>
  void Parse(F&& parse) {
    try {
      parse();
    } catch (const PoiError& e) {
      // A failure of a single node already carries " (OSM-Objekt n<id>)", so no position is
      // appended a second time.
      if (objectFailed_) throw;
      // The shared parser speaks of XML; here the file is OSM XML, as the
      // message of a damaged file read by libosmium says too.
      std::string text = e.what();
      constexpr std::string_view kXml = "Fehlerhaftes XML";
      if (text.starts_with(kXml)) text.replace(0, kXml.size(), "Fehlerhaftes OSM-XML");
      // With lastId_ "42" the message ends "nach n42"; before any node has ended it ends "am
      // Dateianfang".
      throw PoiError(text + (lastId_.empty() ? " am Dateianfang" : " nach n" + lastId_));
    }
  }

  void StartElement(std::string_view local, std::string_view, const XmlAttributes& attributes) override {
    // The root element is depth 1, node, way and relation are depth 2, and their tag, nd and
    // member children are depth 3.
    ++depth_;
    if (depth_ == 2 && local == "node") {
      object_ = Object::Node;
      line_ = parser_.Line();
      // Dropping the count instead of the entries keeps the strings of the previous object's tags
      // for reuse.
      tags_.count = 0;
      id_.clear();
      // id_ is cleared first because Find fills the string it is given.
      attributes.Find("id", id_);
      // Node skips the node when either flag is false.
      hasLon_ = attributes.Find("lon", lon_);
      hasLat_ = attributes.Find("lat", lat_);
    } else if (depth_ == 2 && (local == "way" || local == "relation")) {
      // Read for the count of those --areas would take.
      object_ = local == "way" ? Object::Way : Object::Relation;
      tags_.count = 0;
      wayNodes_ = 0;
      hasWayMember_ = false;
    } else if (object_ == Object::Way && depth_ == 3 && local == "nd") {
      ref_.clear();
      attributes.Find("ref", ref_);
      // A ref that is no number matches no other.
      std::int64_t ref = std::numeric_limits<std::int64_t>::min() + (wayNodes_ == 0 ? 0 : 1);
      std::from_chars(ref_.data(), ref_.data() + ref_.size(), ref);
      // The post-increment tests the count before this nd, so only the first nd sets firstNode_.
      if (wayNodes_++ == 0) firstNode_ = ref;
      lastNode_ = ref;
    } else if (object_ == Object::Relation && depth_ == 3 && local == "member") {
      ref_.clear();
      attributes.Find("type", ref_);
      // Once any member has type "way", the flag stays set for the rest of the relation.
      hasWayMember_ = hasWayMember_ || ref_ == "way";
    } else if (object_ != Object::None && depth_ == 3 && local == "tag") {
      // A new entry is added only when every reused one is taken: after an object with 5 tags, one
      // with 3 reuses entries 0 to 2.
      if (tags_.count == tags_.list.size()) tags_.list.emplace_back();
      Tag& tag = tags_.list[tags_.count++];
      // Entries are reused, so their old key and value must go before Find fills them.
      tag.k.clear();
      tag.v.clear();
      attributes.Find("k", tag.k);
      attributes.Find("v", tag.v);
    }
  }

  void EndElement(std::string_view, std::string_view) override {
    if (depth_ == 2 && object_ != Object::Node && object_ != Object::None) {
      CountWayOrRelation();
      object_ = Object::None;
    } else if (depth_ == 2 && object_ == Object::Node) {
      object_ = Object::None;
      // Set before the node is built, so a later parser error names the last node that was
      // complete.
      lastId_ = id_;
      // A node without a tag the filter matches yields nothing and is not counted.
      if (tags_.count > 0 && filter_.MatchesAny(tags_)) {
        try {
          Node();
        } catch (const PoiError& e) {
          // Marks the failure so Parse rethrows it unchanged.
          objectFailed_ = true;
          throw PoiError(std::string(e.what()) + " (OSM-Objekt n" + id_ + ")");
        }
      }
    }
    // Decremented last, so the depth checks above see the ending element's own depth.
    --depth_;
  }

  // OSM XML keeps all its data in attributes; text between elements is ignored.
  void Characters(std::string_view) override {}

  // As libosmium's reader counts them.
  void CountWayOrRelation() {
    // A way or relation with no matching tag is not counted at all.
    if (tags_.count == 0 || !filter_.MatchesAny(tags_)) return;
    if (object_ == Object::Way) {
      if (OsmWayMayBeArea(wayNodes_, firstNode_, lastNode_, tags_)) {
        notes_.CountUntaken(kUntakenWay);
        return;
      }
    } else if (OsmRelationMayBeArea(tags_, hasWayMember_)) {
      notes_.CountUntaken(kUntakenRelation);
      return;
    }
    notes_.CountSkipped();
  }

  // A node with a missing or unparsable coordinate is counted as skipped; otherwise its record is
  // finished into the queue's next slot and queued under the line where the node began.
  void Node() {
    if (!hasLon_ || !hasLat_) {
      notes_.CountSkipped();
      return;
    }
    const std::optional<osmium::Location> location = ParseOsmLocation(lon_, lat_);
    if (!location) {
      notes_.CountSkipped();
      return;
    }
    FinishOsmRecord(builder_, line_, 'n', id_, tags_, location->lon(), location->lat(), NextRecord(), settings_);
    Queue(line_);
  }

  // Held by value.
  const FormatSettings settings_;
  RunNotes& notes_;
  const OsmTagFilter filter_;
  MapRecordBuilder builder_;
  XmlPushParser parser_;
  int depth_ = 0;
  Object object_ = Object::None;
  bool objectFailed_ = false;
  bool hasLon_ = false, hasLat_ = false;
  std::uint64_t line_ = 0;
  // Reused from object to object, so their buffers keep their capacity.
  std::string id_, lastId_, lon_, lat_, ref_;
  // Of the current way or relation.
  std::size_t wayNodes_ = 0;
  // Compared by OsmWayMayBeArea to tell whether the way is closed.
  std::int64_t firstNode_ = 0, lastNode_ = 0;
  bool hasWayMember_ = false;
  Tags tags_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeOsmXmlNodeReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<OsmXmlNodeReader>(in, settings, notes);
}

}  // namespace poi
