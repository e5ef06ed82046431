#include "formats/kml/kml_format.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/fields/map_fields.h"
#include "formats/fields/xml_own_fields.h"
#include "formats/parse/fed_reader.h"
#include "formats/parse/markup_text.h"
#include "formats/parse/xml_push_parser.h"
#include "formats/parse/xml_root_check.h"
#include "geo/area_point.h"
#include "geo/line_point.h"
#include "poi/coord_text.h"

namespace poi {
namespace {

constexpr std::string_view kKmlNamespace = "http://www.opengis.net/kml/2.2";

// The property that keeps a free-text address which the fields do not hold.
constexpr std::string_view kAddressKey = "address";

// The properties that keep a Placemark's <TimeStamp><when> and its
// <TimeSpan><begin>, <end>, under the names GDAL gives them.
constexpr std::string_view kTimeStampKey = "timestamp";
constexpr std::string_view kBeginKey = "begin";
constexpr std::string_view kEndKey = "end";

constexpr std::string_view kBlanks = " \t\r\n";

// XML white space around coordinates and an address is layout.
std::string_view Trim(std::string_view s) {
  const std::size_t from = s.find_first_not_of(kBlanks);
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(kBlanks) + 1 - from);
}

// The elements of a Placemark's geometry, by what they give.
enum class Shape : std::uint8_t { None, Point, Line, Ring, Polygon, Track, Model, Container };

Shape ShapeOf(std::string_view local) {
  if (local == "Point") return Shape::Point;
  if (local == "LineString") return Shape::Line;
  if (local == "LinearRing") return Shape::Ring;
  if (local == "Polygon") return Shape::Polygon;
  if (local == "Track") return Shape::Track;
  if (local == "Model") return Shape::Model;
  if (local == "MultiGeometry" || local == "MultiTrack") return Shape::Container;
  return Shape::None;
}

// The name of a geometry element in a message. The extension elements go
// under the prefix that every KML file gives them.
std::string_view ShapeName(std::string_view local) {
  for (std::string_view name : {"Point", "LineString", "LinearRing", "Polygon", "MultiGeometry", "Model"}) {
    if (local == name) return name;
  }
  return local == "Track" ? "gx:Track" : "gx:MultiTrack";
}

// Calls take(lon, lat) for each tuple "lon,lat[,alt]" of a <coordinates>
// text. Tuples are separated by white space and their numbers by commas;
// blanks next to a comma belong to it, as some programs write "7.5, 50.2".
// A tuple without a latitude is no position and is passed over.
template <typename Take>
void ForEachTuple(std::string_view text, Take take) {
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && kBlanks.find(text[i]) != std::string_view::npos) ++i;
  };
  skipBlanks();
  while (i < text.size()) {
    std::string_view numbers[2];
    int count = 0;
    for (;;) {
      const std::size_t from = i;
      while (i < text.size() && text[i] != ',' && kBlanks.find(text[i]) == std::string_view::npos) ++i;
      if (count < 2) numbers[count] = text.substr(from, i - from);
      ++count;
      skipBlanks();
      if (i == text.size() || text[i] != ',') break;
      ++i;
      skipBlanks();
    }
    if (count >= 2) take(numbers[0], numbers[1]);
  }
}

// "Domkloster 4, 50667 Köln": how our writer puts the fields into the
// readable <address>, and so the form that a reader takes apart again.
void ComposeAddress(std::string& out, std::string_view street, std::string_view number, std::string_view postCode,
                    std::string_view city) {
  out.clear();
  auto add = [&out](std::string_view text, std::string_view gap) {
    if (text.empty()) return;
    if (!out.empty()) out.append(gap);
    out.append(text);
  };
  add(street, "");
  add(number, " ");
  add(postCode, ", ");
  add(city, postCode.empty() ? ", " : " ");
}

struct AddressParts {
  std::string_view street, number, postCode, city;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A German, Austrian or Swiss postcode: four or five digits.
bool IsPostCode(std::string_view s) {
  if (s.size() < 4 || s.size() > 5) return false;
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Takes apart "Straße Nr, PLZ Ort", where the number and the postcode may
// be missing. Only a text that the parts give back byte for byte counts, so
// nothing of it is lost in the fields; `scratch` saves allocations.
bool ParseAddress(std::string_view text, AddressParts& parts, std::string& scratch) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return false;
  const std::string_view left = text.substr(0, comma), right = text.substr(std::min(text.size(), comma + 2));
  parts = {};
  const std::size_t space = left.rfind(' ');
  if (space != std::string_view::npos && space > 0 && space + 1 < left.size() && IsDigit(left[space + 1])) {
    parts.street = left.substr(0, space);
    parts.number = left.substr(space + 1);
  } else {
    parts.street = left;
  }
  const std::string_view first = right.substr(0, right.find(' '));
  if (IsPostCode(first)) {
    parts.postCode = first;
    parts.city = right.substr(std::min(right.size(), first.size() + 1));
  } else {
    parts.city = right;
  }
  if (parts.street.empty() || (parts.city.empty() && parts.postCode.empty())) return false;
  for (std::string_view part : {parts.street, parts.city}) {
    if (!part.empty() && (part.front() == ' ' || part.back() == ' ')) return false;
  }
  ComposeAddress(scratch, parts.street, parts.number, parts.postCode, parts.city);
  return scratch == text;
}

// ---- Reading --------------------------------------------------------------

// A KML document's root is <kml>; some programs leave it out and start
// with the <Document> or <Folder> inside it, which then must be in KML's
// namespace (2.2, or Google's older ones) to be told from other XML.
constexpr std::string_view kKmlRoots[] = {"kml", "Document", "Folder"};

bool IsKmlNamespace(std::string_view ns) {
  return ns.starts_with("http://www.opengis.net/kml/") || ns.starts_with("http://earth.google.com/kml/");
}

class KmlReader final : public FedReader, private XmlTextCollector {
 public:
  KmlReader(InputFile& in, const FormatSettings& settings, RunNotes& notes)
      : FedReader(in), settings_(settings), notes_(notes), builder_(notes), parser_(*this) {
    CheckXmlStart(in, {"KML", kKmlRoots});
  }

 private:
  void Feed(std::string_view block) override { parser_.Feed(block); }
  void Finish() override { parser_.Finish(); }
  std::uint64_t ParserLine() const override { return parser_.Line(); }

  void StartElement(std::string_view local, std::string_view ns, const XmlAttributes& attributes) override {
    Enter();
    if (depth() == 1) CheckRoot(local, ns);
    if (placemarkDepth_ == 0) {
      if (local == "Placemark" && editDepth_ == 0) {
        StartPlacemark();
      } else if (local == "Update") {
        updateDepth_ = depth();
      } else if (updateDepth_ != 0 && depth() == updateDepth_ + 1 && (local == "Change" || local == "Delete")) {
        editDepth_ = depth();
      }
      return;
    }
    if (depth() == placemarkDepth_ + 1) {
      PlacemarkChild(local);
    } else if (timeDepth_ != 0) {
      TimeElement(local);
    } else if (extendedDepth_ != 0) {
      ExtendedDataElement(local, attributes);
    } else if (geometryDepth_ != 0) {
      GeometryElement(local);
    }
  }

  void EndElement(std::string_view, std::string_view) override {
    const int d = depth();
    if (d == timeValueDepth_) EndTimeValue();
    if (d == timeDepth_) timeDepth_ = 0;
    if (d == editDepth_) editDepth_ = 0;
    if (d == updateDepth_) updateDepth_ = 0;
    if (d == coordinatesDepth_) TakeCoordinates();
    if (d == locationDepth_) EndLocation();
    if (d == partDepth_) partDepth_ = 0;
    if (d == polygonDepth_) polygonDepth_ = 0;
    if (d == dataDepth_) dataDepth_ = 0;
    if (d == extendedDepth_) extendedDepth_ = 0;
    if (d == geometryDepth_) geometryDepth_ = 0;
    if (d == placemarkDepth_) EndPlacemark();
    Leave();
  }

  void CheckRoot(std::string_view local, std::string_view ns) const {
    if (local == kKmlRoots[0]) return;
    const bool inner = local == kKmlRoots[1] || local == kKmlRoots[2];
    if (inner && IsKmlNamespace(ns)) return;
    RefuseXmlRoot(input(), "KML", parser_.ElementPrefix(), local, inner ? " ohne den Namensraum von KML" : "");
  }

  void StartPlacemark() {
    placemarkDepth_ = depth();
    ++placemarkIndex_;
    builder_.Start(parser_.Line());
    hasName_ = false;
    address_.clear();
    geometryName_ = {};
    lineParts_ = areaParts_ = 0;
    pointCount_ = 0;
    linePoints_.clear();
    outline_.Clear();
    areaCorners_ = 0;
  }

  void PlacemarkChild(std::string_view local) {
    if (local == "name") {
      Collect(builder_.Name());
      hasName_ = true;
    } else if (local == "description") {
      Collect(builder_.Remark());
    } else if (local == "address") {
      Collect(address_);
    } else if (local == "ExtendedData") {
      extendedDepth_ = depth();
    } else if (local == "TimeStamp" || local == "TimeSpan") {
      timeDepth_ = depth();
      timeSpan_ = local == "TimeSpan";
    } else if (ShapeOf(local) != Shape::None) {
      // A Placemark has one geometry; should a file give it more, they
      // count together as in a MultiGeometry, under the first one's name.
      if (geometryName_.empty()) geometryName_ = ShapeName(local);
      geometryDepth_ = depth();
      GeometryElement(local);
    }
  }

  // Every named value goes to the builder: <Data name="..."><value> as we
  // and web maps write it, <SchemaData><SimpleData name="..."> as GDAL
  // does. Our own keys fill their fields, names such as "Straße" or "PLZ"
  // the fields they stand for, and the rest become properties.
  void ExtendedDataElement(std::string_view local, const XmlAttributes& attributes) {
    const int level = depth() - extendedDepth_;
    if (level == 1 && local == "Data") {
      if (!attributes.Find("name", key_)) key_.clear();
      dataDepth_ = depth();
    } else if (level == 2 && local == "value" && dataDepth_ != 0) {
      Collect(builder_.Property(key_));
    } else if (level == 2 && local == "SimpleData") {
      if (!attributes.Find("name", key_)) key_.clear();
      Collect(builder_.Property(key_));
    }
  }

  // <TimeStamp><when> and <TimeSpan><begin>, <end> are properties under
  // the names that GIS programs give them; the white space around a time is
  // layout.
  void TimeElement(std::string_view local) {
    if (depth() != timeDepth_ + 1) return;
    if (timeSpan_ ? local == "begin" : local == "when") {
      timeKey_ = timeSpan_ ? kBeginKey : kTimeStampKey;
    } else if (timeSpan_ && local == "end") {
      timeKey_ = kEndKey;
    } else {
      return;
    }
    timeValueDepth_ = depth();
    Collect(time_);
  }

  void EndTimeValue() {
    timeValueDepth_ = 0;
    builder_.AddProperty(timeKey_, Trim(time_));
  }

  void GeometryElement(std::string_view local) {
    switch (ShapeOf(local)) {
      case Shape::Point:
        StartPart(Shape::Point);
        return;
      case Shape::Line:
        ++lineParts_;
        StartPart(Shape::Line);
        return;
      case Shape::Track:
        ++lineParts_;
        StartPart(Shape::Track);
        return;
      case Shape::Ring:
        // A ring of its own is an area; inside a Polygon its boundary.
        if (polygonDepth_ == 0) ++areaParts_;
        ringOuter_ = polygonDepth_ == 0 || outerBoundary_;
        StartPart(Shape::Ring);
        return;
      case Shape::Polygon:
        ++areaParts_;
        polygonDepth_ = depth();
        outerBoundary_ = true;
        return;
      case Shape::Model:
        // A 3D model stands at its <Location>: a point.
        StartPart(Shape::Model);
        return;
      case Shape::Container:
        return;
      case Shape::None:
        break;
    }
    if (local == "outerBoundaryIs" || local == "innerBoundaryIs") {
      outerBoundary_ = local == "outerBoundaryIs";
    } else if (part_ == Shape::Model && partDepth_ != 0 && depth() == partDepth_ + 1 && local == "Location") {
      locationDepth_ = depth();
      NextPoint();
    } else if (locationDepth_ != 0 && depth() == locationDepth_ + 1 && (local == "longitude" || local == "latitude")) {
      PointText& p = points_[pointCount_];
      Collect(local == "longitude" ? p.lon : p.lat);
    } else if (partDepth_ != 0 && depth() == partDepth_ + 1 &&
               (part_ == Shape::Track ? local == "coord" : local == "coordinates")) {
      // Points always; lines and areas only where they are to give a point.
      if (part_ == Shape::Point || settings_.areas) {
        Collect(coordinates_);
        coordinatesDepth_ = depth();
      }
    }
  }

  // A slot for the next point's texts, emptied; counted once it is complete.
  void NextPoint() {
    if (pointCount_ == points_.size()) points_.emplace_back();
    points_[pointCount_].lon.clear();
    points_[pointCount_].lat.clear();
  }

  void StartPart(Shape shape) {
    part_ = shape;
    partDepth_ = depth();
  }

  void EndLocation() {
    locationDepth_ = 0;
    const PointText& p = points_[pointCount_];
    if (!Trim(p.lon).empty() && !Trim(p.lat).empty()) ++pointCount_;
  }

  void TakeCoordinates() {
    coordinatesDepth_ = 0;
    switch (part_) {
      case Shape::Point:
        // The texts as they are, for the builder's exact parse; only the
        // first tuple of a Point counts.
        ForEachTuple(coordinates_, [this, first = true](std::string_view lon, std::string_view lat) mutable {
          if (!first) return;
          first = false;
          NextPoint();
          points_[pointCount_].lon.assign(lon);
          points_[pointCount_].lat.assign(lat);
          ++pointCount_;
        });
        break;
      case Shape::Line:
        ForEachTuple(coordinates_, [this](std::string_view lon, std::string_view lat) {
          linePoints_.push_back({ParseCoordinate(lon), ParseCoordinate(lat)});
        });
        break;
      case Shape::Track: {
        // <gx:coord>lon lat alt</gx:coord>, one point each.
        const std::string_view c = Trim(coordinates_);
        const std::size_t gap = c.find_first_of(kBlanks);
        if (gap == std::string_view::npos) break;
        const std::string_view rest = Trim(c.substr(gap));
        linePoints_.push_back(
            {ParseCoordinate(c.substr(0, gap)), ParseCoordinate(rest.substr(0, rest.find_first_of(kBlanks)))});
        break;
      }
      case Shape::Ring: {
        bool started = false;
        ForEachTuple(coordinates_, [this, &started](std::string_view lon, std::string_view lat) {
          if (!started) outline_.StartRing(ringOuter_), started = true;
          outline_.Add(ParseCoordinate(lon), ParseCoordinate(lat));
          ++areaCorners_;
        });
        break;
      }
      default:
        break;
    }
  }

  // What a Placemark gives:
  // - its points, one record each, with all of the Placemark's values: a
  //   Point or a Model, or a MultiGeometry of them. Points beside lines and
  //   areas in a MultiGeometry are where its author put the place; the rest
  //   is drawing.
  // - otherwise, with --areas, one point for its lines and areas: the point
  //   inside its areas (several polygons are one outline, their inner
  //   boundaries holes), or where it has only lines, the middle of its lines
  //   joined in order. A track cut into parts by pauses is one journey, and
  //   its middle lies on the way; the gaps count as travelled.
  // - otherwise nothing, and the skip is named.
  void EndPlacemark() {
    placemarkDepth_ = 0;
    if (pointCount_ > 0) {
      // With a geometry the builder always has a position.
      for (std::size_t i = 0; i < pointCount_; ++i) {
        builder_.SetGeometry(Trim(points_[i].lon), Trim(points_[i].lat));
        Emit();
      }
      return;
    }
    if (lineParts_ + areaParts_ > 0) {
      if (!settings_.areas) {
        Skip(geometryName_, {}, "; --areas nimmt Linien und Fl\xC3\xA4" "chen als Punkt");
        return;
      }
      // An area whose rings all have fewer than three corners is none.
      if (const std::optional<PlanePoint> p = areaCorners_ > 0 ? outline_.PointInside() : std::nullopt) {
        builder_.SetGeometry(p->x, p->y);
      } else if (!linePoints_.empty()) {
        const PlanePoint p = LineMiddle(linePoints_);
        builder_.SetGeometry(p.x, p.y);
      }
    }
    // Without a geometry our own exact fields may still hold a position.
    if (Emit()) return;
    if (geometryName_.empty()) {
      Skip("ohne Geometrie");
    } else {
      // Rings of fewer than three corners enclose nothing.
      Skip(geometryName_, areaCorners_ > 0 ? " ohne Fl\xC3\xA4" "che" : " ohne Koordinaten");
    }
  }

  // The record of the builder's values, with the address; false where
  // there is no position.
  bool Emit() {
    PoiRecord& record = NextRecord();
    if (!builder_.Finish(record, settings_)) return false;
    TakeAddress(record);
    Queue(builder_.line());
    return true;
  }

  // A free-text address fills the fields it names where they are empty; an
  // address that tells more than the fields, or something else, stays as a
  // property. Our own writer's address repeats the fields and is no
  // property. White space around it is layout.
  void TakeAddress(PoiRecord& record) {
    const std::string_view address = Trim(address_);
    if (address.empty()) return;
    const std::string& street = record.text(TextField::Street);
    const std::string& number = record.text(TextField::HouseNumber);
    const std::string& postCode = record.text(TextField::PostCode);
    const std::string& city = record.text(TextField::City);
    ComposeAddress(composed_, street, number, postCode, city);
    if (composed_ == address) return;
    AddressParts parts;
    auto fits = [](std::string_view part, const std::string& field) {
      return part.empty() || field.empty() || part == field;
    };
    if (ParseAddress(address, parts, composed_) && fits(parts.street, street) && fits(parts.number, number) &&
        fits(parts.postCode, postCode) && fits(parts.city, city)) {
      for (auto [part, field] :
           {std::pair{parts.street, TextField::Street}, std::pair{parts.number, TextField::HouseNumber},
            std::pair{parts.postCode, TextField::PostCode}, std::pair{parts.city, TextField::City}}) {
        if (!part.empty() && record.text(field).empty()) record.AssignText(field, part);
      }
      return;
    }
    record.AddProperty(kAddressKey, address_);
  }

  // "Placemark 3 (Rhein, Zeile 12): LineString übersprungen; …"
  void Skip(std::string_view what, std::string_view detail = {}, std::string_view hint = {}) {
    notes_.Skip([&] {
      std::string text = "Placemark " + std::to_string(placemarkIndex_) + " (";
      if (hasName_ && !builder_.Name().empty()) text.append(builder_.Name()).append(", ");
      text.append("Zeile ").append(std::to_string(builder_.line())).append("): ").append(what).append(detail);
      return text.append(" \xC3\xBC" "bersprungen").append(hint);
    });
  }

  const FormatSettings settings_;
  RunNotes& notes_;
  MapRecordBuilder builder_;
  XmlPushParser parser_;
  std::uint64_t placemarkIndex_ = 0;
  int placemarkDepth_ = 0;
  bool hasName_ = false;
  int extendedDepth_ = 0;
  int dataDepth_ = 0;
  // A tour's <Update>, and in it a <Change> or <Delete>: its Placemarks
  // restyle or remove one that the file has already, by its targetId, and
  // are no places of their own. Those of a <Create> are.
  int updateDepth_ = 0;
  int editDepth_ = 0;
  // The open <TimeStamp> or <TimeSpan>, and the time being collected.
  int timeDepth_ = 0;
  int timeValueDepth_ = 0;
  bool timeSpan_ = false;
  std::string_view timeKey_;
  std::string time_;
  std::string key_, address_, composed_;

  // The geometry: where it is open, its parts so far, and the element whose
  // coordinates are collected.
  int geometryDepth_ = 0;
  std::string_view geometryName_;
  int lineParts_ = 0, areaParts_ = 0;
  Shape part_ = Shape::None;
  int partDepth_ = 0;
  int locationDepth_ = 0;
  int polygonDepth_ = 0;
  bool outerBoundary_ = true;
  bool ringOuter_ = true;
  int coordinatesDepth_ = 0;
  std::string coordinates_;
  // The coordinates of Points and Models as written; kept from Placemark to
  // Placemark.
  struct PointText {
    std::string lon, lat;
  };
  std::vector<PointText> points_;
  std::size_t pointCount_ = 0;
  // Only with --areas.
  std::vector<PlanePoint> linePoints_;
  AreaOutline outline_;
  std::size_t areaCorners_ = 0;
};

// ---- Writing --------------------------------------------------------------

class KmlWriter final : public RecordWriter {
 public:
  KmlWriter(OutputFile& out, RunNotes& notes) : out_(out), notes_(notes) {}

  void Begin(const FormatSettings&) override {
    out_.Buffer().append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"").append(kKmlNamespace).append(
        "\">\n<Document>\n");
  }

  void Write(const PoiRecord& record, const FormatSettings& settings) override {
    const MapPosition position = MapPositionOf(record, settings.outputCoordForm);
    if (!position.valid) ThrowNoPosition(position, "KML");
    coordinates_.clear();
    bool exact = AppendGeometryDecimal(coordinates_, position.lon);
    coordinates_ += ',';
    exact = AppendGeometryDecimal(coordinates_, position.lat) && exact;
    fields_.Build(record, settings.outputCoordForm, exact);

    std::string& b = out_.Buffer();
    b += "<Placemark>";
    const std::string& name = record.text(TextField::Name);
    const std::string& remark = record.text(TextField::Remark);
    AppendXmlElement(b, "name", name);
    // "Domkloster 4, 50667 Köln", for the eyes of a reader; the exact fields
    // are in the data. Not where a field holds a character that XML cannot
    // hold: its '?' would make another address of it, which reading would
    // take apart into fields that the record left empty.
    ComposeAddress(address_, record.text(TextField::Street), record.text(TextField::HouseNumber),
                   record.text(TextField::PostCode), record.text(TextField::City));
    if (!HasXmlForbidden(address_)) AppendXmlElement(b, "address", address_);
    AppendXmlElement(b, "description", remark);
    Time(b, record);
    const std::size_t before = b.size();
    b += "<ExtendedData>";
    const std::size_t open = b.size();
    AppendXmlOwnFields(b, fields_, record, {}, {},
                       [this](std::string& out, const MapFieldInfo& f, std::string_view text) { Data(out, f, text); });
    Properties(b, record);
    if (b.size() == open) {
      b.resize(before);
    } else {
      b += "</ExtendedData>";
    }
    b.append("<Point><coordinates>").append(coordinates_).append("</coordinates></Point></Placemark>\n");
    out_.RecordDone();
  }

  void End(const FormatSettings&) override { out_.Buffer() += "</Document>\n</kml>\n"; }

 private:
  // The properties "timestamp", or else "begin" and "end", as the
  // Placemark's <TimeStamp> or <TimeSpan>, which our reader gives back
  // under the same keys. KML has one time for a Placemark: the rest, a
  // JSON value (a number, null), and a text that the element would not give
  // back as it is (white space around it, a character that XML cannot
  // hold), stay <Data>.
  void Time(std::string& b, const PoiRecord& record) {
    timeIndex_[0] = timeIndex_[1] = kNone;
    std::size_t stamp = kNone, begin = kNone, end = kNone;
    for (std::size_t i = 0; i < record.propertyCount(); ++i) {
      const Property p = record.property(i);
      if (p.kind != PropertyKind::Text || Trim(p.value) != p.value || HasXmlForbidden(p.value)) continue;
      for (auto [key, index] :
           {std::pair{kTimeStampKey, &stamp}, std::pair{kBeginKey, &begin}, std::pair{kEndKey, &end}}) {
        if (p.key == key && *index == kNone) *index = i;
      }
    }
    if (stamp != kNone) {
      timeIndex_[0] = stamp;
      b += "<TimeStamp><when>";
      AppendXmlText(b, record.property(stamp).value);
      b += "</when></TimeStamp>";
      return;
    }
    if (begin == kNone && end == kNone) return;
    timeIndex_[0] = begin;
    timeIndex_[1] = end;
    b += "<TimeSpan>";
    for (auto [index, element] :
         {std::pair{begin, std::string_view("begin")}, std::pair{end, std::string_view("end")}}) {
      if (index == kNone) continue;
      b.append("<").append(element).append(">");
      AppendXmlText(b, record.property(index).value);
      b.append("</").append(element).append(">");
    }
    b += "</TimeSpan>";
  }

  // One field as <Data>; a text that XML cannot carry goes escaped.
  void Data(std::string& b, const MapFieldInfo& f, std::string_view text) {
    const bool escape = !f.number && HasXmlForbidden(text);
    b += "<Data name=\"";
    AppendXmlAttribute(b, escape ? f.escapedKey : f.key);
    b += "\"><value>";
    AppendXmlExact(b, text, escape, escaped_);
    b += "</value></Data>";
  }

  // The record's properties after our fields, each as <Data> under its own
  // key. A key that our reader takes for one of our fields ("addr:street",
  // "poi_header") cannot come back as a property: where that field is
  // empty, the value is written as the field, which is what its key says
  // and what reading would make of it; where the field is written already,
  // a second value under its key would overwrite it on reading, so the
  // property is left out: without a word where it only repeats the field,
  // with a warning where it says something else.
  void Properties(std::string& b, const PoiRecord& record) {
    written_ = 0;
    for (const MapFieldValue& v : fields_) Mark(v.info->field);
    if (!record.text(TextField::Name).empty()) Mark(MapField::Name);
    if (!record.text(TextField::Remark).empty()) Mark(MapField::Remark);
    for (std::size_t i = 0; i < record.propertyCount(); ++i) {
      if (i == timeIndex_[0] || i == timeIndex_[1]) continue;
      const Property p = record.property(i);
      bool escaped = false;
      const std::optional<MapField> field = MapFieldOfKey(p.key, escaped);
      if (!field) {
        PropertyData(b, p);
        continue;
      }
      const MapFieldInfo& info = InfoOf(*field);
      // Name and remark have their own elements, and the numbers are no
      // texts that a property could fill.
      const bool fillable = !info.number && *field != MapField::Name && *field != MapField::Remark;
      if (!IsMarked(*field) && fillable) {
        Data(b, info, p.value);
        Mark(*field);
      } else if (!IsMarked(*field) || p.value != WrittenText(record, *field)) {
        notes_.Warn(Warning::DroppedProperties, [&] {
          return std::string("Eigenschaft ")
              .append(p.key)
              .append(" ausgelassen: der Schl\xC3\xBCssel steht in KML f\xC3\xBCr das Feld ")
              .append(info.key);
        });
      }
    }
  }

  void PropertyData(std::string& b, const Property& p) {
    // XML cannot hold most control characters: they become '?', counted.
    const std::size_t forbidden = CountXmlForbidden(p.key) + CountXmlForbidden(p.value);
    if (forbidden > 0) {
      notes_.CountReplaced(forbidden);
      notes_.Warn(Warning::ControlCharacter, [&] {
        return std::string("Eigenschaft ")
            .append(p.key)
            .append(" enth\xC3\xA4lt ein Steuerzeichen, das XML nicht aufnehmen kann; in KML steht daf\xC3\xBCr '?'");
      });
    }
    b += "<Data name=\"";
    AppendXmlAttribute(b, p.key);
    b += "\"><value>";
    AppendXmlText(b, p.value);
    b += "</value></Data>";
  }

  static std::size_t CountXmlForbidden(std::string_view text) {
    if (!HasXmlForbidden(text)) return 0;
    std::size_t n = 0;
    for (char c : text) n += static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    return n;
  }

  std::string_view WrittenText(const PoiRecord& record, MapField f) const {
    for (const MapFieldValue& v : fields_) {
      if (v.info->field == f) return v.text;
    }
    return record.text(InfoOf(f).text);
  }

  void Mark(MapField f) { written_ |= 1u << static_cast<unsigned>(f); }
  bool IsMarked(MapField f) const { return (written_ >> static_cast<unsigned>(f)) & 1u; }

  OutputFile& out_;
  RunNotes& notes_;
  MapFieldList fields_;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // The properties written as the Placemark's time, or kNone.
  std::size_t timeIndex_[2] = {kNone, kNone};
  // Our fields written for the record so far, one bit each.
  std::uint32_t written_ = 0;
  std::string address_, escaped_, coordinates_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeKmlReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<KmlReader>(in, settings, notes);
}

std::unique_ptr<RecordWriter> MakeKmlWriter(OutputFile& out, const FormatSettings&, RunNotes& notes) {
  return std::make_unique<KmlWriter>(out, notes);
}

}  // namespace poi
