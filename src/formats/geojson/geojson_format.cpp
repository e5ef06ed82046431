#include "formats/geojson/geojson_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/fields/field_names.h"
#include "formats/fields/map_fields.h"
#include "formats/parse/byte_scan.h"
#include "formats/parse/exact_number.h"
#include "formats/parse/fed_reader.h"
#include "formats/parse/json_push_parser.h"
#include "formats/parse/markup_text.h"
#include "geo/area_point.h"
#include "geo/line_point.h"
#include "poi/coord_text.h"
#include "poi/errors.h"

namespace poi {
namespace {

using namespace std::string_view_literals;

// RFC 8142 puts this byte before every text of a sequence.
constexpr char kRecordSeparator = '\x1E';

// ---- Reading --------------------------------------------------------------

// What the object or array being read stands for.
enum class Role : std::uint8_t {
  Other,        // skipped, with everything inside
  Root,         // a top-level object: a FeatureCollection, a Feature or a bare geometry
  Features,     // the "features" array
  Feature,
  Geometry,     // a geometry object, also one inside a GeometryCollection
  Geometries,   // a GeometryCollection's "geometries" array
  Coordinates,  // the coordinates of a geometry, at any depth
  Properties,
  // An object or array inside a property's value or a feature's id,
  // copied as compact JSON text.
  CaptureObject,
  CaptureArray,
};

// The geometry types of RFC 7946.
enum class Shape : std::uint8_t {
  None,     // no "type" read yet
  Unknown,  // a type that GeoJSON does not have, or no geometry at all ("Feature")
  Point,
  MultiPoint,
  LineString,
  MultiLineString,
  Polygon,
  MultiPolygon,
  Collection,
};

Shape ShapeNamed(std::string_view type) {
  static constexpr std::pair<std::string_view, Shape> kShapes[] = {
      {"Point", Shape::Point},
      {"MultiPoint", Shape::MultiPoint},
      {"LineString", Shape::LineString},
      {"MultiLineString", Shape::MultiLineString},
      {"Polygon", Shape::Polygon},
      {"MultiPolygon", Shape::MultiPolygon},
      {"GeometryCollection", Shape::Collection},
  };
  for (const auto& [name, shape] : kShapes) {
    if (name == type) return shape;
  }
  return Shape::Unknown;
}

bool IsLine(Shape s) { return s == Shape::LineString || s == Shape::MultiLineString; }
bool IsArea(Shape s) { return s == Shape::Polygon || s == Shape::MultiPolygon; }
bool IsGeometry(Shape s) { return s != Shape::None && s != Shape::Unknown; }

// The kinds of JSON values that are no container.
enum class Scalar : std::uint8_t { String, Number, Literal };

// The length by which lines are compared: the measure of LineMiddle(), with
// the longitude scaled by the cosine of the line's mean latitude.
double LineLength(const std::vector<PlanePoint>& line) {
  double latSum = 0;
  for (const PlanePoint& p : line) latSum += p.y;
  const double scale = std::cos(latSum / static_cast<double>(line.size()) * std::numbers::pi / 180);
  double total = 0;
  for (std::size_t i = 1; i < line.size(); ++i) {
    total += std::hypot((line[i].x - line[i - 1].x) * scale, line[i].y - line[i - 1].y);
  }
  return total;
}

// Every key and text of the file passes here: clear() and append() keep
// to the fast path of a string whose capacity suffices, where assign()
// would check for an overlap first.
inline void Copy(std::string_view from, std::string& to) {
  to.clear();
  to.append(from);
}

bool IsNameKey(std::string_view key) {
  constexpr std::string_view kName = "name";
  if (key.size() != kName.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if ((key[i] | 0x20) != kName[i]) return false;
  }
  return true;
}

class GeoJsonReader final : public FedReader {
 public:
  GeoJsonReader(InputFile& in, const FormatSettings& settings, RunNotes& notes, bool sequence)
      : FedReader(in), settings_(settings), notes_(notes), builder_(notes), sequence_(sequence),
        // Several texts one after another: a sequence, or newline-delimited.
        parser_(*this, {.multipleValues = true}) {}

  // ---- The parser's calls.
  void JsonNull() {
    Null();
    key_.clear();
  }
  void JsonBoolean(bool value) { Value(value ? "true" : "false", Scalar::Literal); }
  // Keys, strings and numbers come with every value of the file: flattened,
  // so that the copies and comparisons of std::string stay inline.
  [[gnu::flatten]] void JsonNumber(std::string_view text) { Value(text, Scalar::Number); }
  [[gnu::flatten]] void JsonString(std::string_view text) { Value(text, Scalar::String); }
  [[gnu::flatten]] void JsonKey(std::string_view key) { Key(key); }
  void JsonStartMap() { StartContainer(true); }
  void JsonEndMap() { EndContainer(); }
  void JsonStartArray() { StartContainer(false); }
  void JsonEndArray() { EndContainer(); }

 private:
  void Feed(std::string_view block) override {
    // A sequence's separators are no JSON: they become blanks, which keep
    // the texts apart without counting as lines.
    if (std::size_t at = block.find(kRecordSeparator); at != std::string_view::npos) {
      scratch_.assign(block);
      for (; at != std::string::npos; at = scratch_.find(kRecordSeparator, at + 1)) scratch_[at] = ' ';
      block = scratch_;
    }
    parser_.Feed(block);
  }

  void Finish() override {
    // An empty sequence is a sequence; an empty file is no GeoJSON.
    if (!parser_.started() && sequence_) return;
    if (!parser_.started()) throw PoiError("Die Datei enthält kein JSON");
    parser_.Finish();
  }

  std::uint64_t ParserLine() const override { return parser_.Line(); }

  std::uint64_t CurrentLine() { return parser_.Line(); }

  // What an open object or array stands for; a geometry's shape once its
  // "type" is read.
  struct Level {
    Role role;
    Shape shape;
  };

  // Sizes first: the keys of a file are compared with ours at every value.
  bool KeyIs(std::string_view key) const { return std::string_view(key_) == key; }

  Role Top() const { return stack_.empty() ? Role::Other : stack_.back().role; }
  // The role of the object that holds the innermost one.
  Role Parent() const { return stack_.size() < 2 ? Role::Other : stack_[stack_.size() - 2].role; }

  // A value where a key of the enclosing object, or an array, put it.
  void Value(std::string_view text, Scalar kind) {
    switch (Top()) {
      case Role::CaptureArray:
        if (capture_->back() != '[') capture_->push_back(',');
        [[fallthrough]];
      case Role::CaptureObject:
        AppendScalar(*capture_, text, kind);
        return;
      case Role::Coordinates:
        Coordinate(text);
        return;
      case Role::Properties:
        Property(text, kind);
        return;
      case Role::Root:
        if (KeyIs("type") && kind == Scalar::String) {
          Copy(text, rootType_);
          stack_.back().shape = ShapeNamed(text);
          return;
        }
        [[fallthrough]];
      case Role::Feature:
        if (KeyIs("id")) {
          hasId_ = true;
          Copy(text, id_);
          idKind_ = kind == Scalar::String ? PropertyKind::Text : PropertyKind::Json;
        }
        return;
      case Role::Geometry:
        if (KeyIs("type") && kind == Scalar::String) {
          stack_.back().shape = ShapeNamed(text);
          if (Parent() == Role::Feature || Parent() == Role::Root) Copy(text, topType_);
        }
        return;
      default:
        if (stack_.empty()) SkipNoObject();
        return;
    }
  }

  // A key of the top-level object. A Feature or geometry that does not
  // name its type still counts by its members.
  void RootKey(std::string_view key) {
    if (key == "type" || key == "features" || key == "geometry" || key == "coordinates") {
      ++rootKeys_.shape;
    } else if (key == "elements") {
      rootKeys_.elements = true;
    }
    if (rootKeys_.named < 5) {
      rootKeys_.names.append(rootKeys_.named++ == 0 ? "" : ", ").append(key);
    } else if (rootKeys_.named++ == 5) {
      rootKeys_.names.append(", …");
    }
  }

  // The error for a file whose first JSON object is no GeoJSON, with what
  // it looks like.
  std::string NotGeoJson() const {
    std::string text = "Die Datei ist kein GeoJSON: ihr JSON-Objekt hat weder \"type\" noch \"features\"";
    if (rootKeys_.elements) {
      return text + "; mit \"elements\" sieht es nach OSM-Daten des Overpass-Dienstes aus (--from osm)";
    }
    if (rootKeys_.named == 0) return text + "; es ist leer";
    return text + "; es hat nur die Schlüssel " + rootKeys_.names;
  }

  // A text of the file, or a line of a newline-delimited one, that is no
  // object: a number, a string, an array.
  void SkipNoObject() {
    ++topLevelValues_;
    StartFeature();
    ++featureIndex_;
    Skip("JSON-Wert", "kein GeoJSON-Objekt");
  }

  // A JSON null: kept as a property's value, and as a sign of a feature
  // without geometry; nothing elsewhere.
  void Null() {
    const Role top = Top();
    if (top == Role::CaptureArray || top == Role::CaptureObject || top == Role::Properties) {
      Value("null", Scalar::Literal);
    } else if ((top == Role::Feature || top == Role::Root) && KeyIs("geometry")) {
      geometryNull_ = true;
    } else if (stack_.empty()) {
      SkipNoObject();
    }
  }

  static void AppendScalar(std::string& out, std::string_view text, Scalar kind) {
    if (kind == Scalar::String) {
      AppendJsonString(out, text);
    } else {
      out += text;
    }
  }

  // A member of "properties": every one goes to the builder, strings as
  // text, every other value as its JSON text. Name and description are
  // ours and take their places directly, as the writer puts them.
  void Property(std::string_view text, Scalar kind) {
    if (KeyIs("@id")) hasAtId_ = true, Copy(text, atId_);
    if (kind == Scalar::String) {
      if (noteName_.empty() && IsNameKey(key_)) Copy(text, noteName_);
      if (KeyIs("name")) {
        Copy(text, builder_.Name());
      } else if (KeyIs("description")) {
        Copy(text, builder_.Remark());
      } else {
        Copy(text, builder_.Property(key_, PropertyKind::Text));
      }
      return;
    }
    // Our own keys (addr:street, poi:x2) hold texts and numbers; a null
    // there says that the field is empty, and would otherwise become the
    // text "null".
    bool escaped = false;
    if (kind == Scalar::Literal && text == "null" && MapFieldOfKey(key_, escaped)) return;
    // A number under a field's name is that field's text: GDAL writes
    // "postcode": 89073 and "housenumber": 21 from a table.
    const PropertyKind as = kind == Scalar::Number && FieldNamed(key_, NameScope::Map, folder_)
                                ? PropertyKind::Text
                                : PropertyKind::Json;
    Copy(text, builder_.Property(key_, as));
  }

  void StartFeature() {
    builder_.Start(CurrentLine());
    hasId_ = hasAtId_ = false;
    noteName_.clear();
    topType_.clear();
    geometries_ = 0;
    geometryNull_ = false;
    lineOrArea_ = unknown_ = false;
    buffering_ = false;
    points_.clear();
    part_.clear();
    longest_.clear();
    outline_.Clear();
    corners_ = 0;
  }

  // ---- Geometry. Positions are parsed as they come and kept only where
  // they make the feature's point: every point of a MultiPoint; with
  // --areas every ring of the areas, and of the lines the current part and
  // the longest so far. Where "coordinates" comes before "type", they wait
  // in a list until the type is known.

  // Whether positions of a geometry of this shape count.
  bool Collects(Shape shape) const {
    return shape == Shape::Point || shape == Shape::MultiPoint || (settings_.areas && (IsLine(shape) || IsArea(shape)));
  }

  void StartCoordinates(Shape shape) {
    coordinatesBase_ = stack_.size();
    coordinatesShape_ = shape;
    positionValues_ = 0;
    if (shape == Shape::None) {
      // A geometry left behind by one of its own (only in broken GeoJSON)
      // cannot be told apart any more.
      if (buffering_ && bufferLevel_ != stack_.size() - 1) unknown_ = true;
      buffering_ = true;
      bufferLevel_ = stack_.size() - 1;
      events_.clear();
    }
    collecting_ = shape == Shape::None || Collects(shape);
  }

  void Coordinate(std::string_view text) {
    if (collecting_ && positionValues_ < 2) (positionValues_ == 0 ? x_ : y_) = ParseCoordinate(text);
    ++positionValues_;
  }

  // An array at this depth of the coordinates has begun (the coordinates
  // themselves are depth 1).
  void CoordinatesArray(int depth) {
    positionValues_ = 0;
    if (!collecting_) return;
    if (coordinatesShape_ == Shape::None) {
      events_.push_back({0, 0, depth, false});
    } else {
      Open(coordinatesShape_, depth);
    }
  }

  // An array of the coordinates has ended: a position where it held numbers.
  void CoordinatesArrayEnd(int depth) {
    if (collecting_ && positionValues_ >= 2) {
      if (coordinatesShape_ == Shape::None) {
        events_.push_back({x_, y_, depth, true});
      } else {
        Position(coordinatesShape_, x_, y_);
      }
    }
    positionValues_ = 0;
    if (depth == 1 && collecting_ && coordinatesShape_ != Shape::None) Close(coordinatesShape_);
  }

  // The array structure of the shapes: a LineString's coordinates are its
  // part, a MultiLineString's arrays its parts; a Polygon's arrays are its
  // rings, the outer one first; a MultiPolygon's arrays are polygons.
  void Open(Shape shape, int depth) {
    if ((shape == Shape::LineString && depth == 1) || (shape == Shape::MultiLineString && depth == 2)) {
      EndPart();
      inPart_ = true;
    } else if ((shape == Shape::Polygon && depth == 1) || (shape == Shape::MultiPolygon && depth == 2)) {
      nextRingOuter_ = true;
    } else if ((shape == Shape::Polygon && depth == 2) || (shape == Shape::MultiPolygon && depth == 3)) {
      outline_.StartRing(nextRingOuter_);
      nextRingOuter_ = false;
      inRing_ = true;
    }
  }

  void Position(Shape shape, double x, double y) {
    if (shape == Shape::Point || shape == Shape::MultiPoint) {
      points_.push_back({x, y});
    } else if (IsLine(shape) && inPart_) {
      part_.push_back({x, y});
    } else if (IsArea(shape) && inRing_) {
      outline_.Add(x, y);
      ++corners_;
    }
  }

  void Close(Shape shape) {
    if (IsLine(shape)) EndPart();
    inPart_ = inRing_ = false;
  }

  // Of several parts the longest gives the point: a river mapped in
  // pieces, or a road with its slip roads, has its middle in its main part.
  void EndPart() {
    if (!part_.empty()) {
      const double length = LineLength(part_);
      if (longest_.empty() || length > longestLength_) {
        part_.swap(longest_);
        longestLength_ = length;
      }
      part_.clear();
    }
    inPart_ = false;
  }

  void StartGeometry() {
    if (Parent() == Role::Feature || Parent() == Role::Root) ++geometries_;
  }

  // A geometry object, at `level` of the stack, has ended.
  void EndGeometry(std::size_t level, Shape shape) {
    if (buffering_ && bufferLevel_ == level) {
      buffering_ = false;
      if (Collects(shape)) {
        for (const CoordinateEvent& e : events_) {
          if (e.position) {
            Position(shape, e.x, e.y);
          } else {
            Open(shape, e.depth);
          }
        }
        Close(shape);
      }
      events_.clear();
    }
    if (IsLine(shape) || IsArea(shape)) lineOrArea_ = true;
    if (!IsGeometry(shape)) unknown_ = true;
  }

  void EndFeature() {
    ++featureIndex_;
    // A feature's id as a property, where OSM tools write it too; where
    // the properties have an @id of another value, the id follows it (and
    // the writer gives it a key of its own).
    if (hasId_ && (!hasAtId_ || atId_ != id_)) builder_.AddProperty("@id", id_, idKind_);
    const std::string_view type = topType_.empty() ? std::string_view("Geometrie ohne Typ") : topType_;
    if (unknown_) {
      Skip(type, topType_.empty() ? "" : "unbekannter Geometrietyp");
    } else if (!points_.empty()) {
      // A point is where the author put the place: in a GeometryCollection
      // the lines and areas beside it are drawing, as in a KML
      // MultiGeometry, which GDAL turns into one.
      for (const PlanePoint& p : points_) Emit(p.x, p.y);
    } else if (lineOrArea_ && !settings_.areas) {
      Skip(type, "--areas nimmt Linien und Flächen als Punkt");
    } else if (const std::optional<PlanePoint> p = corners_ > 0 ? outline_.PointInside() : std::nullopt) {
      // Areas win over lines: the point of a collection lies in its areas,
      // where one has a ring of three corners at least.
      Emit(p->x, p->y);
    } else if (!longest_.empty()) {
      const PlanePoint p = LineMiddle(longest_);
      Emit(p.x, p.y);
    } else if (builder_.Finish(NextRecord(), settings_)) {
      // No geometry, but our fields hold the position: one that no
      // geometry can hold.
      Queue(builder_.line());
    } else if (geometries_ == 0) {
      Skip(geometryNull_ ? "Geometrie null" : "ohne Geometrie", {});
    } else {
      // Rings of fewer than three corners enclose nothing.
      Skip(std::string(type) + (corners_ > 0 ? " ohne Fläche" : " ohne Koordinaten"), {});
    }
  }

  void Emit(double x, double y) {
    builder_.SetGeometry(x, y);
    if (builder_.Finish(NextRecord(), settings_)) Queue(builder_.line());
  }

  // One wording for every feature that gives no POI:
  // "Feature 3 (Rhein, Zeile 12): LineString übersprungen; --areas nimmt …".
  void Skip(std::string_view what, std::string_view why) {
    notes_.Skip([&] {
      std::string text = "Feature " + std::to_string(featureIndex_) + " (";
      if (!noteName_.empty()) text.append(noteName_).append(", ");
      text.append("Zeile ").append(std::to_string(builder_.line())).append("): ");
      text.append(what).append(" übersprungen");
      if (!why.empty()) text.append("; ").append(why);
      return text;
    });
  }

  // ---- Objects and arrays.

  void StartContainer(bool isObject) {
    if (stack_.empty()) ++topLevelValues_;
    const Role top = Top();
    Role role = Role::Other;
    std::string* capture = nullptr;
    if (top == Role::CaptureArray || top == Role::CaptureObject) {
      if (top == Role::CaptureArray && capture_->back() != '[') capture_->push_back(',');
      capture = capture_;
    } else if (stack_.empty()) {
      if (isObject) {
        role = Role::Root;
        rootType_.clear();
        rootHasFeatures_ = false;
        rootKeys_ = {};
        StartFeature();
      } else {
        SkipNoObject();
      }
    } else if (top == Role::Coordinates) {
      role = Role::Coordinates;
    } else if (top == Role::Root && KeyIs("features") && !isObject) {
      role = Role::Features;
      rootHasFeatures_ = true;
    } else if (top == Role::Features && isObject) {
      role = Role::Feature;
      StartFeature();
    } else if ((top == Role::Feature || top == Role::Root) && KeyIs("geometry") && isObject) {
      role = Role::Geometry;
    } else if ((top == Role::Feature || top == Role::Root) && KeyIs("properties") && isObject) {
      role = Role::Properties;
    } else if ((top == Role::Feature || top == Role::Root) && KeyIs("id")) {
      hasId_ = true;
      idKind_ = PropertyKind::Json;
      id_.clear();
      capture = &id_;
    } else if (top == Role::Properties) {
      if (KeyIs("@id")) hasAtId_ = true, atId_.clear();
      capture = &builder_.Property(key_, PropertyKind::Json);
      capture->clear();
    } else if ((top == Role::Geometry || top == Role::Root) && KeyIs("coordinates") && !isObject) {
      role = Role::Coordinates;
      StartCoordinates(stack_.back().shape);
    } else if ((top == Role::Geometry || top == Role::Root) && KeyIs("geometries") && !isObject) {
      role = Role::Geometries;
    } else if (top == Role::Geometries && isObject) {
      role = Role::Geometry;
    }
    if (capture != nullptr) {
      // The value's text grows in place; nothing else reaches the builder
      // until it is complete.
      capture_ = capture;
      capture_->push_back(isObject ? '{' : '[');
      role = isObject ? Role::CaptureObject : Role::CaptureArray;
    }
    stack_.push_back({role, Shape::None});
    if (role == Role::Geometry) StartGeometry();
    if (role == Role::Coordinates) CoordinatesArray(static_cast<int>(stack_.size() - coordinatesBase_));
    key_.clear();
  }

  void EndContainer() {
    const Level level = stack_.back();
    const std::size_t index = stack_.size() - 1;
    switch (level.role) {
      case Role::CaptureObject:
        capture_->push_back('}');
        break;
      case Role::CaptureArray:
        capture_->push_back(']');
        break;
      case Role::Coordinates:
        CoordinatesArrayEnd(static_cast<int>(stack_.size() - coordinatesBase_));
        break;
      case Role::Geometry:
        EndGeometry(index, level.shape);
        break;
      case Role::Feature:
        EndFeature();
        break;
      case Role::Root:
        // A top-level object that is no FeatureCollection is a Feature, or
        // a bare geometry that stands for one. A "features" array makes a
        // collection of an object without a type.
        if (rootKeys_.shape == 0 && !sequence_ && topLevelValues_ == 1) throw PoiError(NotGeoJson());
        if (rootType_ == "FeatureCollection" || (rootHasFeatures_ && rootType_.empty())) break;
        if (IsGeometry(level.shape)) {
          topType_ = rootType_;
          ++geometries_;
          EndGeometry(index, level.shape);
        }
        EndFeature();
        break;
      default:
        break;
    }
    stack_.pop_back();
    key_.clear();
  }

  void Key(std::string_view key) {
    if (Top() != Role::CaptureObject) {
      Copy(key, key_);
      if (Top() == Role::Root) RootKey(key);
      return;
    }
    if (capture_->back() != '{') capture_->push_back(',');
    AppendJsonString(*capture_, key);
    capture_->push_back(':');
  }

  // A position or the start of an array, waiting for its geometry's type.
  struct CoordinateEvent {
    double x, y;
    int depth;
    bool position;
  };

  const FormatSettings settings_;
  RunNotes& notes_;
  MapRecordBuilder builder_;
  TextFolder folder_;
  const bool sequence_;
  JsonPushParser parser_;
  std::vector<Level> stack_;
  std::string key_, rootType_, scratch_;
  bool rootHasFeatures_ = false;
  // What the keys of the top-level object say it is: its GeoJSON keys, and
  // a few of its keys for a message where it has none.
  struct RootKeys {
    int shape = 0;
    bool elements = false;
    int named = 0;
    std::string names;
  } rootKeys_;
  std::uint64_t topLevelValues_ = 0;
  // Where a container's value is being copied to.
  std::string* capture_ = nullptr;

  // The feature being read: its number in the file, its id, and its name
  // and geometry type for a message.
  std::uint64_t featureIndex_ = 0;
  std::string id_, atId_, noteName_, topType_;
  PropertyKind idKind_ = PropertyKind::Text;
  bool hasId_ = false, hasAtId_ = false;
  // Geometry objects of the feature itself, not counting members of a
  // collection; and whether its geometry is null.
  int geometries_ = 0;
  bool geometryNull_ = false;
  bool lineOrArea_ = false, unknown_ = false;
  std::vector<PlanePoint> points_;
  std::vector<PlanePoint> part_, longest_;
  double longestLength_ = 0;
  bool inPart_ = false, inRing_ = false, nextRingOuter_ = false;
  AreaOutline outline_;
  std::size_t corners_ = 0;

  // The coordinates being read.
  std::size_t coordinatesBase_ = 0;
  Shape coordinatesShape_ = Shape::None;
  bool collecting_ = false;
  int positionValues_ = 0;
  double x_ = 0, y_ = 0;
  bool buffering_ = false;
  std::size_t bufferLevel_ = 0;
  std::vector<CoordinateEvent> events_;
};

// ---- Writing --------------------------------------------------------------

class GeoJsonWriter final : public RecordWriter {
 public:
  GeoJsonWriter(OutputFile& out, bool sequence) : out_(out), sequence_(sequence) {}

  void Begin(const FormatSettings&) override {
    if (!sequence_) out_.Buffer() += "{\"type\":\"FeatureCollection\",\"features\":[";
  }

  // Flattened: the appends of std::string stay inline in the loop of every
  // record, where GCC would otherwise call them.
  [[gnu::flatten]] void Write(const PoiRecord& record, const FormatSettings& settings) override {
    const MapPosition position = MapPositionOf(record, settings.outputCoordForm);
    fields_.Build(record, settings.outputCoordForm, position.valid);
    std::string& b = out_.Buffer();
    if (sequence_) {
      b += kRecordSeparator;
    } else {
      b += first_ ? "\n" : ",\n";
      first_ = false;
    }
    b += "{\"type\":\"Feature\",\"geometry\":"sv;
    if (position.valid) {
      b += "{\"type\":\"Point\",\"coordinates\":["sv;
      AppendExactNumber(b, position.lon);
      b += ',';
      AppendExactNumber(b, position.lat);
      b += "]}"sv;
    } else {
      // Our fields keep the exact values.
      b += "null"sv;
    }
    b += ",\"properties\":{"sv;
    bool any = false;
    auto field = [&](std::string_view key, std::string_view text) {
      if (any) b += ',';
      any = true;
      b += '"';
      b += key;
      b += "\":"sv;
      AppendJsonString(b, text);
    };
    const bool hasName = !record.text(TextField::Name).empty(), hasRemark = !record.text(TextField::Remark).empty();
    if (hasName) field("name", record.text(TextField::Name));
    if (hasRemark) field("description", record.text(TextField::Remark));
    for (const MapFieldValue& v : fields_) field(v.info->key, v.text);
    if (record.propertyCount() > 0) {
      fieldKeys_.clear();
      if (hasName) fieldKeys_.push_back("name");
      if (hasRemark) fieldKeys_.push_back("description");
      for (const MapFieldValue& v : fields_) fieldKeys_.push_back(v.info->key);
      WriteProperties(record, b, any);
    }
    b += "}}"sv;
    if (sequence_) b += '\n';
    out_.RecordDone();
  }

  void End(const FormatSettings&) override {
    if (!sequence_) out_.Buffer() += "\n]}\n";
  }

 private:
  // Every property after the fields, in order: a text as a JSON string, a
  // JSON value as it is. JSON keys must be unique, so a property whose key
  // is taken already, by a field or by an earlier property of that key (a
  // table with two such columns, a file with a key twice), is written under
  // the first free key of the form "key~2", "key~3": the field keeps its
  // key, where every tool looks for it, and nothing is left out. Not
  // inline: most records have no properties, and Write() stays small.
  [[gnu::noinline]] void WriteProperties(const PoiRecord& record, std::string& b, bool any) {
    const std::size_t count = record.propertyCount();
    auto keyOf = [&](std::uint32_t i) { return record.property(i).key; };
    // The properties by key, equal keys in their order; reused, so that a
    // record costs no allocation.
    sorted_.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) sorted_[i] = i;
    std::sort(sorted_.begin(), sorted_.end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::string_view ka = keyOf(a), kb = keyOf(b);
      return ka < kb || (ka == kb && a < b);
    });
    taken_.assign(count, 0);
    for (std::size_t k = 1; k < count; ++k) {
      if (keyOf(sorted_[k]) == keyOf(sorted_[k - 1])) taken_[sorted_[k]] = 1;
    }
    auto firstWithKey = [&](std::string_view key) {
      return std::lower_bound(sorted_.begin(), sorted_.end(), key,
                              [&](std::uint32_t i, std::string_view k) { return keyOf(i) < k; });
    };
    for (std::string_view key : fieldKeys_) {
      for (auto it = firstWithKey(key); it != sorted_.end() && keyOf(*it) == key; ++it) taken_[*it] = 1;
    }
    renamed_.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      const Property p = record.property(i);
      if (any) b += ',';
      any = true;
      if (taken_[i]) {
        AppendJsonString(b, FreeKey(p.key, keyOf, firstWithKey));
      } else {
        AppendJsonString(b, p.key);
      }
      b += ':';
      // JSON text is never empty; an empty one would break the document.
      if (p.kind == PropertyKind::Json && !p.value.empty()) {
        b += p.value;
      } else {
        AppendJsonString(b, p.value);
      }
    }
  }

  // The first of "key~2", "key~3"… that no field, property or earlier
  // renamed property has.
  template <typename KeyOf, typename FirstWithKey>
  std::string_view FreeKey(std::string_view key, KeyOf&& keyOf, FirstWithKey&& firstWithKey) {
    for (unsigned n = 2;; ++n) {
      candidate_.assign(key).append("~").append(std::to_string(n));
      const auto it = firstWithKey(candidate_);
      if (it != sorted_.end() && keyOf(*it) == candidate_) continue;
      if (std::find(fieldKeys_.begin(), fieldKeys_.end(), candidate_) != fieldKeys_.end()) continue;
      if (std::find(renamed_.begin(), renamed_.end(), candidate_) != renamed_.end()) continue;
      renamed_.push_back(candidate_);
      return candidate_;
    }
  }

  OutputFile& out_;
  const bool sequence_;
  bool first_ = true;
  MapFieldList fields_;
  // The keys of the fields written for the record, and what the properties
  // need to keep their keys apart.
  std::vector<std::string_view> fieldKeys_;
  std::vector<std::uint32_t> sorted_;
  std::vector<char> taken_;
  std::vector<std::string> renamed_;
  std::string candidate_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeGeoJsonReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<GeoJsonReader>(in, settings, notes, false);
}

std::unique_ptr<RecordWriter> MakeGeoJsonWriter(OutputFile& out, const FormatSettings&, RunNotes&) {
  return std::make_unique<GeoJsonWriter>(out, false);
}

std::unique_ptr<RecordReader> MakeGeoJsonSeqReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<GeoJsonReader>(in, settings, notes, true);
}

std::unique_ptr<RecordWriter> MakeGeoJsonSeqWriter(OutputFile& out, const FormatSettings&, RunNotes&) {
  return std::make_unique<GeoJsonWriter>(out, true);
}

}  // namespace poi
