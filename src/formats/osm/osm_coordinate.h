#pragma once
// The text of an OSM coordinate ("48.1374", "-0.5e1") in the fixed point
// that OSM keeps: units of 1e-7 degrees, rounded half away from zero, as
// libosmium reads it (whose own parser overflows on a long exponent).

#include <osmium/osm/location.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

namespace poi {

// Nothing for a text that is no number of that form, or lies beyond what
// 32 bits of 1e-7 degrees hold (about ±214.7°).
std::optional<std::int32_t> ParseOsmCoordinate(std::string_view text);

// The position of an element's lon and lat texts in that fixed point, so
// that XML, JSON and PBF give the same doubles. A text that is no
// coordinate throws PoiError; a position beyond the world gives nothing.
std::optional<osmium::Location> ParseOsmLocation(std::string_view lon, std::string_view lat);

}  // namespace poi
