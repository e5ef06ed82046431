#pragma once
// How a record travels in the formats of the map world (GPX, KML, GeoJSON).
// Name, remark and position go where every tool looks for them, the address
// under its usual keys, and everything else under this project's own prefix,
// so that a round trip gives back every byte of the texts and every bit of
// the coordinates.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_settings.h"
#include "formats/run_notes.h"
#include "poi/poi_record.h"
#include "poi/text_encoding.h"
#include "poi/text_fold.h"

namespace poi {

// Our XML namespace and the prefix of our keys.
inline constexpr std::string_view kPoiNamespace = "urn:poi-konverter:1";
inline constexpr std::string_view kPoiPrefix = "poi";

// The fields beyond name, remark and position.
enum class MapField : std::uint8_t {
  Street, HouseNumber, PostCode, City, Header, Extra7, Extra9,
  X2, Y2,
  // Our own metres, where the output is in Mercator: the geometry holds
  // degrees, as every other tool expects.
  MercatorX, MercatorY,
  // The exact X and Y where the geometry cannot hold them.
  X, Y,
  // The exact texts of name and remark, where the standard place could not
  // take them as they are.
  Name, Remark,
};
inline constexpr std::size_t kMapFieldCount = 15;

struct MapFieldInfo {
  MapField field;
  // The local name in our XML namespace: "street".
  std::string_view element;
  // The key in KML data and GeoJSON properties: the address is known under
  // "addr:" in every tool, the rest is ours. And the key of the text with
  // its control characters escaped.
  std::string_view key;
  std::string_view escapedKey;
  bool number;
  // The record's field, for texts.
  TextField text;
};

const MapFieldInfo& InfoOf(MapField f);

// The field of an element of our namespace ("street", "street_esc"); the
// suffix marks a text whose control characters are escaped.
std::optional<MapField> MapFieldOfElement(std::string_view local, bool& escaped);
// The field of a key: "addr:street" or "poi:street", also with '_' for ':'
// as some tools rename keys; "poi:street_esc" escaped.
std::optional<MapField> MapFieldOfKey(std::string_view key, bool& escaped);
inline constexpr std::string_view kEscapedSuffix = "_esc";

// The header that readers give a record without one, and that writers
// therefore leave out.
inline constexpr std::string_view kDefaultHeader = "Dynamic POI";

// ---- Writing ------------------------------------------------------------

struct MapPosition {
  double lon;
  double lat;
  // A position that every tool accepts: finite, within ±180 and ±90.
  bool valid;
};

// The geometry of a record whose X and Y are in `form`: the values
// themselves, or for metres our own inverse projection.
MapPosition MapPositionOf(const PoiRecord& record, CoordForm form);

// The error for a record whose position a format cannot hold.
[[noreturn]] void ThrowNoPosition(const MapPosition& position, std::string_view formatName);

// Appends a coordinate of a geometry as a decimal without exponent: the
// shortest that reads back exactly, or, where that would be absurdly long
// (values near zero such as 1e-300), the value rounded to 15 decimals.
// Returns whether the text gives back the exact value.
bool AppendGeometryDecimal(std::string& out, double value);

struct MapFieldValue {
  const MapFieldInfo* info;
  // The text, or for numbers the exact number.
  std::string_view text;
};

// Our fields that a record needs, in the order of MapField. The exact texts
// of Name and Remark are never among them: only the writer knows whether
// its standard places can hold them. `positionExact` tells whether the
// geometry as written gives back X and Y exactly; where not, they are kept
// in our fields.
class MapFieldList {
 public:
  void Build(const PoiRecord& record, CoordForm form, bool positionExact);
  const MapFieldValue* begin() const { return values_; }
  const MapFieldValue* end() const { return values_ + count_; }

 private:
  void Add(MapField f, std::string_view text);
  void AddNumber(MapField f, double value);

  MapFieldValue values_[kMapFieldCount];
  std::size_t count_ = 0;
  // The texts of the numbers; kept to save allocations.
  std::string numbers_[kMapFieldCount];
};

// ---- Reading ------------------------------------------------------------

// Collects what a reader finds for one record, as UTF-8 from the file, and
// fills the record from it once the record is complete.
class MapRecordBuilder {
 public:
  explicit MapRecordBuilder(RunNotes& notes) : notes_(notes) {}

  // A new record begins at this line of the input (0 when unknown).
  void Start(std::uint64_t line);

  // The places of the standard texts.
  std::string& Name() { return Slot(kName); }
  std::string& Remark() { return Slot(kRemark); }
  // GPX's comment, taken for the remark when there is no description.
  std::string& Comment() { return Slot(kComment); }
  // One of our fields; escaped when its control characters are.
  std::string& Field(MapField f, bool escaped) {
    return Slot(escaped ? kEscapedBase + static_cast<int>(f) : kFieldBase + static_cast<int>(f));
  }
  // A named value of the element (a GeoJSON property, KML data, a GPX
  // extension element, an OSM tag), to be filled by the caller: where its
  // key is one of our fields, that field's place; otherwise a property,
  // which Finish() gives the field that its name stands for ("Straße",
  // "zip", "title"), where that field is still empty, and keeps as a
  // property of the record otherwise.
  std::string& Property(std::string_view key, PropertyKind kind = PropertyKind::Text);
  void AddProperty(std::string_view key, std::string_view value, PropertyKind kind = PropertyKind::Text) {
    Property(key, kind).assign(value);
  }
  // Whether Finish() gives a property the field that its name stands for.
  // On by default; off for a format whose keys have fixed meanings of their
  // own (OSM's "note" is a hint to mappers, not a description).
  void SetFieldsByName(bool on) { fieldsByName_ = on; }

  // The geometry's longitude and latitude as written in the file.
  void SetGeometry(std::string_view lon, std::string_view lat);
  // The same where the file holds numbers.
  void SetGeometry(double lon, double lat);
  bool hasGeometry() const { return hasGeometry_; }

  // Fills the cleared record. False when there is no position at all; the
  // caller then skips the element.
  bool Finish(PoiRecord& record, const FormatSettings& settings);

  std::uint64_t line() const { return line_; }

 private:
  enum : int { kName = 0, kRemark, kComment, kFieldBase, kEscapedBase = kFieldBase + kMapFieldCount,
               kSlotCount = kEscapedBase + kMapFieldCount };

  std::string& Slot(int i) {
    present_ |= std::uint64_t{1} << i;
    return slots_[i];
  }
  bool Has(int i) const { return (present_ >> i) & 1u; }
  // The text of a slot, or of its escaped twin.
  bool TakeText(int plain, int escaped, TextField field, std::string& out);
  std::optional<double> Number(MapField f);
  void Decode(std::string_view utf8, TextField field, std::string& out);

  RunNotes& notes_;
  TextFolder folder_;
  std::string slots_[kSlotCount];
  // The element's properties; kept from element to element.
  struct PendingProperty {
    std::string key;
    std::string value;
    PropertyKind kind;
  };
  std::vector<PendingProperty> properties_;
  std::size_t propertyCount_ = 0;
  std::uint64_t present_ = 0;
  std::string lon_, lat_;
  double lonNumber_ = 0, latNumber_ = 0;
  bool hasGeometry_ = false;
  bool geometryIsNumber_ = false;
  bool fieldsByName_ = true;
  std::uint64_t line_ = 0;
  std::string text_;
};

}  // namespace poi
