#pragma once
// The filters by place: a box (--bbox), a circle (--near) and the polygons
// of a file (--within). Each tests a record's longitude and latitude in
// degrees, after reading and before the output's projection, and a point on
// a border counts as inside.

#include <memory>
#include <string>
#include <string_view>

#include "formats/option_spec.h"

namespace poi {

// One of --bbox, --near, --within.
class PlaceFilter {
 public:
  virtual ~PlaceFilter() = default;
  // Whether a point in degrees is kept. A NaN is never kept.
  virtual bool Keeps(double lon, double lat) const = 0;
  // "--bbox", "--near", "--within": for the summary and the reason of a drop.
  virtual std::string_view option() const = 0;
};

// A box in degrees. West greater than east is a box across 180°: from the
// west bound eastwards over the date line to the east bound.
struct BoxSpec {
  double west, south, east, north;
};

// "W,S,E,N": longitudes from -180 to 180, latitudes from -90 to 90, south
// not beyond north. Throws OptionError.
BoxSpec ParseBox(std::string_view text);

// A circle: its centre in degrees and its radius in metres on the WGS 84
// ellipsoid.
struct NearSpec {
  double lon, lat, radius;
};

// "LON,LAT,RADIUS"; the radius in metres, or with a unit as --dedupe takes
// its distance ("500", "500m", "2.5km"). Throws OptionError.
NearSpec ParseNear(std::string_view text);

std::unique_ptr<PlaceFilter> MakeBoxFilter(const BoxSpec& box);
std::unique_ptr<PlaceFilter> MakeNearFilter(const NearSpec& spec);

// The polygons of a file, holes included:
//   - GeoJSON: every Polygon and MultiPolygon, also inside a Feature, a
//     FeatureCollection or a GeometryCollection;
//   - KML: every Polygon (outerBoundaryIs, innerBoundaryIs), also inside a
//     MultiGeometry;
//   - the polygon filter format of OSM extracts (.poly): sections of
//     "LON LAT" lines ending in END, a section whose name begins with '!'
//     being a hole, and the file ending in END.
// The format is told by the first bytes ('{' or '[' JSON, '<' XML, anything
// else .poly), whatever the name; a packed file is unpacked. Edges are
// straight lines in degrees, as in every tool that reads these formats; a
// polygon that crosses 180° may go on beyond it (to 190°, say). A point
// inside several polygons is inside; within one polygon the rings count
// even-odd, so a hole is outside and an island in a hole inside again.
// Throws IoError when the file cannot be read, and PoiError naming the file
// (and the line) when it holds no polygon or a wrong one.
std::unique_ptr<PlaceFilter> LoadWithinFilter(const std::string& path);

}  // namespace poi
