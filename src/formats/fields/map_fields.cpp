/*
 * Maps a POI record onto the named values of map formats and back. On writing, MapFieldList::Build
 * gathers what a format has no place of its own for, as pairs of field info and text, with numbers
 * kept in per-field buffers. On reading, a MapRecordBuilder is reset with Start for each element
 * and collects field slots, free properties and a geometry. Finish then turns these into the
 * record in a fixed order: the position, the texts, the properties, then the coordinates. Both
 * directions take their keys and element names from one table, so a field written under a key is
 * found under it again.
 */
#include "formats/fields/map_fields.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "formats/fields/field_names.h"
#include "formats/parse/exact_number.h"
#include "formats/parse/markup_text.h"
#include "geo/projection.h"
#include "poi/coord_text.h"
#include "poi/errors.h"

namespace poi {
namespace {

using T = TextField;

// Indexed by the MapField value in InfoOf, so the rows must stay in the enum's order. Number rows
// have no escaped key, and their T::Line only marks that they have no text field.
constexpr MapFieldInfo kFields[kMapFieldCount] = {
    {MapField::Street, "street", "addr:street", "poi:street_esc", false, T::Street},
    {MapField::HouseNumber, "housenumber", "addr:housenumber", "poi:housenumber_esc", false, T::HouseNumber},
    {MapField::PostCode, "postcode", "addr:postcode", "poi:postcode_esc", false, T::PostCode},
    {MapField::City, "city", "addr:city", "poi:city_esc", false, T::City},
    {MapField::Header, "header", "poi:header", "poi:header_esc", false, T::Header},
    {MapField::Extra7, "extra7", "poi:extra7", "poi:extra7_esc", false, T::Extra7},
    {MapField::Extra9, "extra9", "poi:extra9", "poi:extra9_esc", false, T::Extra9},
    {MapField::X2, "x2", "poi:x2", "", true, T::Line},
    {MapField::Y2, "y2", "poi:y2", "", true, T::Line},
    {MapField::MercatorX, "mercator_x", "poi:mercator_x", "", true, T::Line},
    {MapField::MercatorY, "mercator_y", "poi:mercator_y", "", true, T::Line},
    {MapField::X, "x", "poi:x", "", true, T::Line},
    {MapField::Y, "y", "poi:y", "", true, T::Line},
    {MapField::Name, "name", "poi:name", "poi:name_esc", false, T::Name},
    {MapField::Remark, "remark", "poi:remark", "poi:remark_esc", false, T::Remark},
};

constexpr std::string_view kAddressPrefix = "addr";

// A geometry read back counts as unmoved when it lies this close to where
// our exact fields put it; other tools round coordinates when they pass
// them on.
constexpr double kAgreementDegrees = 1e-7;

// Longitudes 180 and -180 are one meridian.
bool Agree(double lon, double lat, double otherLon, double otherLat) {
  const double dLon = std::fabs(lon - otherLon);
  // Example: lon 180 and otherLon -180 give dLon 360, and |360 - 360| is 0, so they agree.
  return (dLon <= kAgreementDegrees || std::fabs(dLon - 360) <= kAgreementDegrees) &&
         std::fabs(lat - otherLat) <= kAgreementDegrees;
}

// Longer decimals than this are rounded in a geometry: schema checkers
// refuse them, and no position needs them.
constexpr std::size_t kMaxGeometryChars = 26;
constexpr int kGeometryDecimals = 15;

bool IsDegrees(double lon, double lat) { return std::fabs(lon) <= 180 && std::fabs(lat) <= 90; }

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Our projection, on a record of its own.
void Project(bool toMercator, double inX, double inY, double& outX, double& outY) {
  // The projection functions take a whole record; one per thread is reused, and only its X and Y
  // are set and read.
  thread_local PoiRecord scratch;
  scratch.SetCoord(Coord::X, inX);
  scratch.SetCoord(Coord::Y, inY);
  if (toMercator) {
    LongLatToMercator(scratch);
  } else {
    MercatorToLongLat(scratch);
  }
  outX = scratch.x();
  outY = scratch.y();
}

// "poi:" or "poi_", "addr:" or "addr_": the prefix and the rest of a key.
bool SplitPrefix(std::string_view key, std::string_view prefix, std::string_view& rest) {
  // At least one character must follow the separator: "poi:" alone, or a key with no separator, is
  // no field key.
  if (key.size() <= prefix.size() + 1 || !key.starts_with(prefix)) return false;
  const char separator = key[prefix.size()];
  if (separator != ':' && separator != '_') return false;
  rest = key.substr(prefix.size() + 1);
  return true;
}

}  // namespace

const MapFieldInfo& InfoOf(MapField f) { return kFields[static_cast<std::size_t>(f)]; }

std::optional<MapField> MapFieldOfElement(std::string_view local, bool& escaped) {
  // Only text fields have an escaped form, so a number element with the suffix matches nothing.
  escaped = local.ends_with(kEscapedSuffix);
  if (escaped) local.remove_suffix(kEscapedSuffix.size());
  for (const MapFieldInfo& f : kFields) {
    if (f.element == local && (!escaped || !f.number)) return f.field;
  }
  return std::nullopt;
}

std::optional<MapField> MapFieldOfKey(std::string_view key, bool& escaped) {
  std::string_view rest;
  if (SplitPrefix(key, kPoiPrefix, rest)) return MapFieldOfElement(rest, escaped);
  escaped = false;
  // Only Street, HouseNumber, PostCode and City have keys under "addr". So "addr_city" finds City,
  // while "addr:header" finds nothing.
  if (SplitPrefix(key, kAddressPrefix, rest)) {
    for (const MapFieldInfo& f : kFields) {
      if (f.key.starts_with(kAddressPrefix) && f.element == rest) return f.field;
    }
  }
  return std::nullopt;
}

MapPosition MapPositionOf(const PoiRecord& record, CoordForm form) {
  MapPosition p{record.x(), record.y(), false};
  if (form == CoordForm::Mercator) Project(false, record.x(), record.y(), p.lon, p.lat);
  // NaN and infinity fail isfinite, so they are never a valid position. A Mercator record is
  // checked after its projection to degrees.
  p.valid = std::isfinite(p.lon) && std::isfinite(p.lat) && std::fabs(p.lon) <= 180 && std::fabs(p.lat) <= 90;
  return p;
}

void ThrowNoPosition(const MapPosition& position, std::string_view formatName) {
  std::string text = "Länge/Breite ";
  AppendExactNumber(text, position.lon);
  text += '/';
  AppendExactNumber(text, position.lat);
  text.append(" liegt nicht in ±180°/±90° und ist in ").append(formatName);
  text += " keine Position";
  // A pair that is out of the degree range but fits Mercator gets a hint to read the input as
  // metres.
  if (FitsMercator(position.lon, position.lat)) text += ". Ist die Eingabe in Mercator? Dann --input-coords mercator";
  throw PoiError(text);
}

// Returns true when the exact decimal fits in 26 characters. Otherwise the text is rewritten with
// 15 fixed decimals, and false tells the caller that it was rounded.
bool AppendGeometryDecimal(std::string& out, double value) {
  const std::size_t start = out.size();
  AppendExactDecimal(out, value);
  if (out.size() - start <= kMaxGeometryChars) return true;
  out.resize(start);
  char buf[64];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, kGeometryDecimals).ptr);
  return false;
}

void MapFieldList::Add(MapField f, std::string_view text) { values_[count_++] = {&InfoOf(f), text}; }

void MapFieldList::AddNumber(MapField f, double value) {
  // Each number field has its own buffer, because the list keeps only a view of the text. With one
  // shared buffer, the first number's view would show the second value.
  std::string& text = numbers_[static_cast<std::size_t>(f)];
  text.clear();
  AppendExactNumber(text, value);
  Add(f, text);
}

void MapFieldList::Build(const PoiRecord& record, CoordForm form, bool positionExact) {
  count_ = 0;
  for (MapField f : {MapField::Street, MapField::HouseNumber, MapField::PostCode, MapField::City}) {
    const std::string& text = record.text(InfoOf(f).text);
    if (!text.empty()) Add(f, text);
  }
  // Readers give a record without a header the usual one.
  if (record.text(T::Header) != kDefaultHeader) Add(MapField::Header, record.text(T::Header));
  for (MapField f : {MapField::Extra7, MapField::Extra9}) {
    const std::string& text = record.text(InfoOf(f).text);
    if (!text.empty()) Add(f, text);
  }
  // Readers copy X and Y when there is no X2 or Y2.
  if (!SameBits(record.coord(Coord::X2), record.x())) AddNumber(MapField::X2, record.coord(Coord::X2));
  if (!SameBits(record.coord(Coord::Y2), record.y())) AddNumber(MapField::Y2, record.coord(Coord::Y2));
  // Metres go under keys of their own, since the geometry holds degrees. When the geometry already
  // carries the exact position, X and Y are not repeated.
  if (form == CoordForm::Mercator) {
    AddNumber(MapField::MercatorX, record.x());
    AddNumber(MapField::MercatorY, record.y());
  } else if (!positionExact) {
    AddNumber(MapField::X, record.x());
    AddNumber(MapField::Y, record.y());
  }
}

std::string& MapRecordBuilder::Property(std::string_view key, PropertyKind kind) {
  bool escaped = false;
  // A key that names a map field goes to that field's slot and never becomes a free property.
  if (const std::optional<MapField> f = MapFieldOfKey(key, escaped)) return Field(*f, escaped);
  // Property entries are reused from one element to the next. The vector grows only when every
  // entry is taken, and a reused entry has its key and value overwritten.
  if (propertyCount_ == properties_.size()) properties_.emplace_back();
  PendingProperty& p = properties_[propertyCount_++];
  p.key.assign(key);
  p.value.clear();
  p.kind = kind;
  return p.value;
}

// Must be called before each element: it forgets the slots, properties and geometry of the one
// before. line_ is the line that text errors report.
void MapRecordBuilder::Start(std::uint64_t line) {
  present_ = 0;
  propertyCount_ = 0;
  hasGeometry_ = false;
  line_ = line;
}

void MapRecordBuilder::SetGeometry(std::string_view lon, std::string_view lat) {
  lon_.assign(lon);
  lat_.assign(lat);
  hasGeometry_ = true;
  geometryIsNumber_ = false;
}

void MapRecordBuilder::SetGeometry(double lon, double lat) {
  lonNumber_ = lon;
  latNumber_ = lat;
  hasGeometry_ = true;
  geometryIsNumber_ = true;
}

void MapRecordBuilder::Decode(std::string_view utf8, TextField field, std::string& out) {
  // XML and JSON parsers hand over UTF-8, but a PBF's strings are bytes.
  if (!IsAscii(utf8)) CheckUtf8(utf8, TextOrigin{TextFieldName(field), line_, 0});
  out.assign(utf8);
}

bool MapRecordBuilder::TakeText(int plain, int escaped, TextField field, std::string& out) {
  // When both forms are present, the escaped one wins over the plain one. A negative escaped slot
  // means the field has no escaped form.
  if (escaped >= 0 && Has(escaped)) {
    Decode(slots_[escaped], field, out);
    UnescapeControls(out);
    return true;
  }
  if (Has(plain)) {
    Decode(slots_[plain], field, out);
    return true;
  }
  return false;
}

std::optional<double> MapRecordBuilder::Number(MapField f) {
  const int slot = kFieldBase + static_cast<int>(f);
  if (!Has(slot)) return std::nullopt;
  return ParseExactNumber(slots_[slot]);
}

bool MapRecordBuilder::Finish(PoiRecord& record, const FormatSettings& settings) {
  // The position first: without one the element is no POI. Our exact
  // fields count unless the point was moved in another tool since.
  std::optional<double> lon, lat;
  if (hasGeometry_ && geometryIsNumber_) {
    lon = lonNumber_;
    lat = latNumber_;
  } else if (hasGeometry_) {
    lon = ParseCoordinate(lon_);
    lat = ParseCoordinate(lat_);
  }
  const std::optional<double> ex = Number(MapField::X), ey = Number(MapField::Y);
  // Both exact fields must be present. They replace the geometry unless it lies more than 1e-7
  // degrees away, as after a move in another tool. Without a geometry they are the position on
  // their own.
  if (ex && ey && (!lon || Agree(*ex, *ey, *lon, *lat))) lon = ex, lat = ey;
  const std::optional<double> mx = Number(MapField::MercatorX), my = Number(MapField::MercatorY);
  double x, y;
  if (settings.inputCoordForm == CoordForm::Mercator) {
    // The Mercator fields are taken as they are when both are present. If there is also a
    // geometry, their projection to degrees must agree with it; otherwise the position is
    // projected from degrees.
    bool useMetres = mx && my;
    if (useMetres && lon) {
      double backLon, backLat;
      Project(false, *mx, *my, backLon, backLat);
      useMetres = Agree(backLon, backLat, *lon, *lat);
    }
    if (useMetres) {
      x = *mx, y = *my;
    } else if (lon && !IsDegrees(*lon, *lat)) {
      // No position in degrees: the file holds the metres themselves (a
      // tool that wrote them as they were, or our exact X and Y of a run
      // that took metres for degrees). Projected, they would be nonsense.
      x = *lon, y = *lat;
    } else if (lon) {
      Project(true, *lon, *lat, x, y);
    } else {
      return false;
    }
  } else if (lon) {
    x = *lon, y = *lat;
  } else if (mx && my) {
    Project(false, *mx, *my, x, y);
  } else {
    return false;
  }

  // The escaped slot of a field lies kMapFieldCount after its plain slot.
  if (TakeText(kName, kFieldBase + static_cast<int>(MapField::Name) + kMapFieldCount, T::Name, text_)) {
    record.SetText(T::Name, text_);
  }
  // Without a remark, a comment fills the remark field; a comment has no escaped form.
  if (TakeText(kRemark, kEscapedBase + static_cast<int>(MapField::Remark), T::Remark, text_) ||
      TakeText(kComment, -1, T::Remark, text_)) {
    record.SetText(T::Remark, text_);
  }
  for (MapField f : {MapField::Street, MapField::HouseNumber, MapField::PostCode, MapField::City, MapField::Header,
                     MapField::Extra7, MapField::Extra9}) {
    const int plain = kFieldBase + static_cast<int>(f);
    const TextField field = InfoOf(f).text;
    // Header is the only text given a value when it is absent, so a record read back carries the
    // usual header, as other readers give it.
    if (TakeText(plain, plain + kMapFieldCount, field, text_)) {
      record.SetText(field, text_);
    } else if (f == MapField::Header) {
      record.AssignText(field, kDefaultHeader);
    }
  }

  // A property that names a field fills it where the element gave it no
  // text of its own; the first such property wins, the others stay.
  for (std::size_t i = 0; i < propertyCount_; ++i) {
    const PendingProperty& p = properties_[i];
    if (!IsAscii(p.key)) CheckUtf8(p.key, TextOrigin{{}, line_, 0});
    if (!IsAscii(p.value)) CheckUtf8(p.value, TextOrigin{{}, line_, 0});
    // Only text properties are matched by name, and only when fieldsByName_ is set. In Map scope,
    // no coordinate name matches.
    const std::optional<NamedField> named =
        fieldsByName_ && p.kind == PropertyKind::Text ? FieldNamed(p.key, NameScope::Map, folder_) : std::nullopt;
    // The element's own field texts were set above, so they win over a property, and a value
    // holding a zero byte stays a property. Example: with no city field, properties "city" and
    // "Stadt" both name City. The first fills it; the second finds it non-empty and stays a
    // property.
    if (named && record.text(named->text).empty() && p.value.find('\0') == std::string::npos) {
      record.AssignText(named->text, p.value);
    } else {
      record.AddProperty(p.key, p.value, p.kind);
    }
  }

  const std::optional<double> x2 = Number(MapField::X2), y2 = Number(MapField::Y2);
  record.SetCoordShown(Coord::X, x);
  record.SetCoordShown(Coord::Y, y);
  // An absent X2 or Y2 takes the value of X or Y, matching Build, which leaves them out when they
  // equal X and Y.
  record.SetCoordShown(Coord::X2, x2 ? *x2 : x);
  record.SetCoordShown(Coord::Y2, y2 ? *y2 : y);
  return true;
}

}  // namespace poi
