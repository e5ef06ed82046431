#pragma once
// What a list is sorted by, and how much memory the sorting may take.
//
// Texts sort in German order (DIN 5007, first form): case folded, accents
// stripped, so that "ä" sorts as "a" and "ß" as "ss"; texts that fold alike
// go by their unfolded bytes, and only then by input order. An empty text,
// a missing property, or a position that is no number sorts last. A
// property's values that are decimal numbers ("93", "2,75") sort before its
// texts, by their value.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/option_spec.h"
#include "poi/poi_record.h"

namespace poi {

enum class SortKeyKind : std::uint8_t {
  Text,      // a field of the record: name, city, postcode, street
  Lon,       // longitude in degrees
  Lat,       // latitude in degrees
  Distance,  // from a position, nearest first
  Property,  // the value of a property: numbers by value, then texts
};

struct SortKey {
  SortKeyKind kind = SortKeyKind::Text;
  TextField field = TextField::Name;  // for Text
  std::string property;               // for Property: its key
  double lon = 0;                     // for Distance: where from, in degrees
  double lat = 0;

  bool operator==(const SortKey&) const = default;
};

// "city,name", "distance:6.9,50.9" (longitude first, as everywhere on the
// command line), "lat,addr:country". A word that is none of name, city,
// postcode, street, lon, lat and distance:LON,LAT is a property key.
// Throws OptionError.
std::vector<SortKey> ParseSortKeys(std::string_view text);

// "256MB", "512KB", "2GB", "1.5GB" in bytes; KB, MB and GB are powers of
// 1024, and the unit may be written in any case. At least 64KB. Throws
// OptionError.
std::uint64_t ParseMemory(std::string_view text);

}  // namespace poi
