/*
 * Decides whether the start of an input is plain GeoJSON or a GeoJSON sequence, after dropping a
 * byte order mark. A leading 0x1E byte always marks a sequence. Otherwise the first object's type
 * (or a features member) marks GeoJSON, and OneObjectPerLine separates one object spread over the
 * input from one object per line.
 */
#include "formats/geojson/geojson_format.h"
#include "formats/parse/sniff.h"

namespace poi {
namespace {

constexpr std::string_view kTypes[] = {"FeatureCollection", "Feature",         "Point",   "MultiPoint",
                                       "LineString",        "MultiLineString", "Polygon", "MultiPolygon",
                                       "GeometryCollection"};

bool IsGeoJsonType(std::string_view type) {
  for (std::string_view t : kTypes) {
    if (t == type) return true;
  }
  return false;
}

// The first line, when it holds a whole JSON object and another one follows
// on the next line: one object per line.
bool OneObjectPerLine(std::string_view s) {
  // "{...}\r\n  {..." is true: the first line loses its trailing '\r' and ends in '}', and the
  // rest starts with '{'. A pretty-printed object whose first line is "{" is false.
  const std::size_t end = s.find('\n');
  if (end == std::string_view::npos) return false;
  std::string_view line = s.substr(0, end);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (!line.ends_with('}')) return false;
  std::string_view rest = s.substr(end + 1);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\r' || rest.front() == '\n')) {
    rest.remove_prefix(1);
  }
  return rest.starts_with('{');
}

}  // namespace

Identified IdentifyGeoJson(std::string_view head) {
  const std::string_view s = WithoutByteOrderMark(head);
  if (s.starts_with('\x1E')) return Identified::No;
  bool hasFeatures = false;
  const std::string_view type = JsonObjectType(s, &hasFeatures);
  // A plain-looking object that is followed by another on the next line gives Maybe, because
  // IdentifyGeoJsonSeq claims that same input as Yes.
  if (IsGeoJsonType(type) || hasFeatures) return OneObjectPerLine(s) ? Identified::Maybe : Identified::Yes;
  return Identified::No;
}

Identified IdentifyGeoJsonSeq(std::string_view head) {
  std::string_view s = WithoutByteOrderMark(head);
  if (s.starts_with('\x1E')) return Identified::Yes;
  // Without the 0x1E byte, a sequence needs a known type on the first object. A features member
  // alone does not count here.
  return IsGeoJsonType(JsonObjectType(s)) && OneObjectPerLine(s) ? Identified::Yes : Identified::No;
}

}  // namespace poi
