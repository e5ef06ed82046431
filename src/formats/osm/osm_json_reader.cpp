#include "formats/osm/osm_json_reader.h"

#include <osmium/osm/location.hpp>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/fields/map_fields.h"
#include "formats/osm/osm_area_rule.h"
#include "formats/osm/osm_coordinate.h"
#include "formats/osm/osm_tag_filter.h"
#include "formats/osm/osm_tags.h"
#include "formats/parse/fed_reader.h"
#include "formats/parse/json_push_parser.h"
#include "geo/area_point.h"
#include "geo/line_point.h"
#include "poi/errors.h"

namespace poi {
namespace {

// What the object or array being read stands for.
enum class Role : std::uint8_t {
  Other,           // skipped, with everything inside
  Root,            // the answer
  Elements,        // its "elements"
  Element,         // a node, way or relation
  Tags,            // an element's "tags"
  Center,          // an element's "center"
  Bounds,          // an element's "bounds"
  Geometry,        // a way's "geometry" or a relation member's: points
  GeometryPoint,   // one point of it
  Members,         // a relation's "members"
  Member,
};

// Lengths to compare lines by: the longitude scaled by the cosine of the
// latitude, as LineMiddle() measures.
double LineLength(const std::vector<PlanePoint>& line) {
  double total = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double scale = std::cos((line[i].y + line[i - 1].y) / 2 * std::numbers::pi / 180);
    total += std::hypot((line[i].x - line[i - 1].x) * scale, line[i].y - line[i - 1].y);
  }
  return total;
}

bool SamePoint(PlanePoint a, PlanePoint b) { return a.x == b.x && a.y == b.y; }

class OsmJsonReader final : public FedReader {
 public:
  OsmJsonReader(InputFile& in, const FormatSettings& settings, RunNotes& notes)
      : FedReader(in), settings_(settings), notes_(notes), filter_(OsmTagFilter::ForSetting(settings.osmTags)),
        builder_(notes), parser_(*this, {}) {
    builder_.SetFieldsByName(false);
  }

  // ---- The parser's calls.
  void JsonNull() { key_.clear(); }
  void JsonBoolean(bool value) { Value(value ? "true" : "false"); }
  void JsonNumber(std::string_view text) { Value(text); }
  void JsonString(std::string_view text) { Value(text); }
  void JsonKey(std::string_view key) { key_.assign(key); }
  void JsonStartMap() { Start(true); }
  void JsonStartArray() { Start(false); }
  void JsonEndMap() { EndContainer(); }
  void JsonEndArray() { EndContainer(); }

 private:
  struct Tag {
    std::string k, v;
    std::string_view key() const { return k; }
    std::string_view value() const { return v; }
  };
  // The tags of the current element; they keep their capacity.
  struct Tags {
    const Tag* begin() const { return list.data(); }
    const Tag* end() const { return list.data() + count; }
    std::vector<Tag> list;
    std::size_t count = 0;
  };
  // A stretch of geometry: a way's, or a relation member's.
  struct Part {
    std::size_t begin, end;
    bool inner;
  };
  // A coordinate pair as the file writes it.
  struct LatLon {
    std::string lat, lon;
    bool hasLat = false, hasLon = false;
    void Clear() { hasLat = hasLon = false; }
    bool Take(std::string_view key, std::string_view text) {
      if (key == "lat") {
        lat.assign(text), hasLat = true;
      } else if (key == "lon") {
        lon.assign(text), hasLon = true;
      } else {
        return false;
      }
      return true;
    }
    bool complete() const { return hasLat && hasLon; }
  };

  void Feed(std::string_view block) override { parser_.Feed(block); }
  void Finish() override {
    if (!parser_.started()) throw PoiError("Die Datei enthält kein JSON");
    parser_.Finish();
  }
  std::uint64_t ParserLine() const override { return parser_.Line(); }

  Role Top() const { return stack_.empty() ? Role::Other : stack_.back(); }

  void Value(std::string_view text) {
    switch (Top()) {
      case Role::Element:
        if (key_ == "type") {
          type_ = text == "node" ? 'n' : text == "way" ? 'w' : text == "relation" ? 'r' : '\0';
        } else if (key_ == "id") {
          id_.assign(text);
        } else {
          position_.Take(key_, text);
        }
        break;
      case Role::Tags:
        if (tags_.count == tags_.list.size()) tags_.list.emplace_back();
        {
          Tag& tag = tags_.list[tags_.count++];
          tag.k.assign(key_);
          tag.v.assign(text);
        }
        break;
      case Role::Center:
        center_.Take(key_, text);
        break;
      case Role::Bounds:
        if (key_ == "minlat" || key_ == "minlon") {
          boundsMin_.Take(key_.substr(3), text);
        } else if (key_ == "maxlat" || key_ == "maxlon") {
          boundsMax_.Take(key_.substr(3), text);
        }
        break;
      case Role::GeometryPoint:
        point_.Take(key_, text);
        break;
      case Role::Member:
        if (key_ == "role") memberInner_ = text == "inner";
        break;
      default:
        break;
    }
  }

  void Start(bool isObject) {
    const Role top = Top();
    Role role = Role::Other;
    if (stack_.empty()) {
      if (isObject) role = Role::Root;
    } else if (top == Role::Root && key_ == "elements" && !isObject) {
      role = Role::Elements;
    } else if (top == Role::Elements && isObject) {
      role = Role::Element;
      StartElement();
    } else if (top == Role::Element && isObject && key_ == "tags") {
      role = Role::Tags;
    } else if (top == Role::Element && isObject && key_ == "center") {
      role = Role::Center;
    } else if (top == Role::Element && isObject && key_ == "bounds") {
      role = Role::Bounds;
    } else if ((top == Role::Element || top == Role::Member) && !isObject && key_ == "geometry") {
      role = Role::Geometry;
      partBegin_ = points_.size();
    } else if (top == Role::Geometry && isObject) {
      role = Role::GeometryPoint;
      point_.Clear();
    } else if (top == Role::Element && !isObject && key_ == "members") {
      role = Role::Members;
    } else if (top == Role::Members && isObject) {
      role = Role::Member;
      memberInner_ = false;
    }
    stack_.push_back(role);
    key_.clear();
  }

  // An object or array ends. Not End(): that name is the record reader's
  // own, called once the input is read, when no container is open.
  void EndContainer() {
    switch (stack_.back()) {
      case Role::GeometryPoint:
        if (point_.complete()) {
          if (const std::optional<osmium::Location> l = Located(point_)) points_.push_back({l->lon(), l->lat()});
        }
        break;
      case Role::Geometry:
        // The role comes before or after the geometry: it is taken when
        // the member ends.
        if (points_.size() > partBegin_) {
          parts_.push_back({partBegin_, points_.size(), false});
          if (Parent() == Role::Member) memberParts_.push_back(parts_.size() - 1);
        }
        break;
      case Role::Member:
        for (const std::size_t i : memberParts_) parts_[i].inner = memberInner_;
        memberParts_.clear();
        break;
      case Role::Element:
        EndElement();
        break;
      default:
        break;
    }
    stack_.pop_back();
    key_.clear();
  }

  Role Parent() const { return stack_.size() < 2 ? Role::Other : stack_[stack_.size() - 2]; }

  void StartElement() {
    line_ = parser_.Line();
    type_ = '\0';
    id_.clear();
    tags_.count = 0;
    position_.Clear();
    center_.Clear();
    boundsMin_.Clear();
    boundsMax_.Clear();
    points_.clear();
    parts_.clear();
    memberParts_.clear();
  }

  std::optional<osmium::Location> Located(const LatLon& at) { return ParseOsmLocation(at.lon, at.lat); }

  // A relation's "type" says how to assemble it; its area, as libosmium
  // makes it from OSM XML, has no such tag.
  void DropTypeTag() {
    for (std::size_t i = 0; i < tags_.count; ++i) {
      if (tags_.list[i].k != "type") continue;
      for (std::size_t j = i + 1; j < tags_.count; ++j) std::swap(tags_.list[j - 1], tags_.list[j]);
      --tags_.count;
      return;
    }
  }

  bool HasName() const {
    for (const Tag& t : tags_) {
      if (t.k == kOsmNameKey) return true;
    }
    return false;
  }

  void EndElement() {
    if (type_ == 'r') DropTypeTag();
    if (type_ == '\0' || tags_.count == 0 || !filter_.MatchesAny(tags_)) return;
    try {
      if (type_ == 'n') {
        Node();
      } else if (!settings_.areas) {
        if (HasName()) notes_.CountUntaken(type_ == 'w' ? kUntakenWay : kUntakenRelation);
      } else {
        Area();
      }
    } catch (const PoiError& e) {
      throw PoiError(std::string(e.what()) + " (OSM-Objekt " + type_ + id_ + ")");
    }
  }

  void Node() {
    std::optional<osmium::Location> location;
    if (position_.complete()) location = Located(position_);
    if (!location) {
      notes_.CountSkipped();
      return;
    }
    Emit(location->lon(), location->lat());
  }

  // The point of a way or relation: its center, else a point of its
  // geometry, else the middle of its bounds.
  void Area() {
    if (center_.complete()) {
      if (const std::optional<osmium::Location> l = Located(center_)) return Emit(l->lon(), l->lat());
    }
    if (!parts_.empty()) {
      if (const std::optional<PlanePoint> p = PointOfGeometry()) return Emit(p->x, p->y);
    }
    if (boundsMin_.complete() && boundsMax_.complete()) {
      const std::optional<osmium::Location> low = Located(boundsMin_), high = Located(boundsMax_);
      if (low && high) return Emit((low->lon() + high->lon()) / 2, (low->lat() + high->lat()) / 2);
    }
    notes_.Skip([&] {
      std::string text = type_ == 'w' ? "Weg " : "Relation ";
      text.append(id_).append(" (");
      for (const Tag& t : tags_) {
        if (t.k == kOsmNameKey) text.append(t.v).append(", ");
      }
      text.append("Zeile ").append(std::to_string(line_)).append("): ohne Position übersprungen; ");
      return text.append("die Abfrage gibt sie mit out center oder out geom");
    });
  }

  // The stretches joined where they meet, end to end: ring by ring for an
  // area, into one line otherwise. Rings make a point inside; without one
  // the longest line gives its middle.
  std::optional<PlanePoint> PointOfGeometry() {
    used_.assign(parts_.size(), 0);
    outline_.Clear();
    bool anyRing = false;
    longest_.clear();
    double longestLength = -1;
    for (std::size_t first = 0; first < parts_.size(); ++first) {
      if (used_[first]) continue;
      used_[first] = 1;
      chain_.assign(points_.begin() + static_cast<std::ptrdiff_t>(parts_[first].begin),
                    points_.begin() + static_cast<std::ptrdiff_t>(parts_[first].end));
      while (!(chain_.size() > 3 && SamePoint(chain_.front(), chain_.back())) && Extend()) {
      }
      if (chain_.size() > 3 && SamePoint(chain_.front(), chain_.back())) {
        outline_.StartRing(!parts_[first].inner);
        for (const PlanePoint& p : chain_) outline_.Add(p.x, p.y);
        anyRing = true;
      } else if (const double length = LineLength(chain_); length > longestLength) {
        longestLength = length;
        longest_.swap(chain_);
      }
    }
    // A ring of no extent (its corners on one line) gives no point inside.
    if (anyRing) {
      if (const std::optional<PlanePoint> inside = outline_.PointInside()) return inside;
    }
    if (longest_.empty()) return std::nullopt;
    return LineMiddle(longest_);
  }

  // Appends to the chain a stretch that begins or ends where it ends.
  bool Extend() {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      if (used_[i]) continue;
      const Part& part = parts_[i];
      if (SamePoint(points_[part.begin], chain_.back())) {
        chain_.insert(chain_.end(), points_.begin() + static_cast<std::ptrdiff_t>(part.begin) + 1,
                      points_.begin() + static_cast<std::ptrdiff_t>(part.end));
      } else if (SamePoint(points_[part.end - 1], chain_.back())) {
        for (std::size_t k = part.end - 1; k-- > part.begin;) chain_.push_back(points_[k]);
      } else {
        continue;
      }
      used_[i] = 1;
      return true;
    }
    return false;
  }

  void Emit(double lon, double lat) {
    FinishOsmRecord(builder_, line_, type_, id_, tags_, lon, lat, NextRecord(), settings_);
    Queue(line_);
  }

  const FormatSettings settings_;
  RunNotes& notes_;
  const OsmTagFilter filter_;
  MapRecordBuilder builder_;
  JsonPushParser parser_;
  std::vector<Role> stack_;
  std::string key_;

  // The element being read.
  std::uint64_t line_ = 0;
  char type_ = '\0';
  std::string id_;
  Tags tags_;
  LatLon position_, center_, boundsMin_, boundsMax_, point_;
  std::vector<PlanePoint> points_;
  std::vector<Part> parts_;
  std::size_t partBegin_ = 0;
  std::vector<std::size_t> memberParts_;
  bool memberInner_ = false;

  // Scratch of PointOfGeometry().
  std::vector<char> used_;
  std::vector<PlanePoint> chain_, longest_;
  AreaOutline outline_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeOsmJsonReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<OsmJsonReader>(in, settings, notes);
}

}  // namespace poi
