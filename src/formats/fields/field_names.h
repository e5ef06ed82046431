#pragma once
// The names under which other programs, spreadsheets and people write the
// record's fields: one table for every reader that finds named values
// (table headers, GeoJSON properties, KML data, GPX extension elements).
// Names compare with full Unicode case folding, so "Straße" is "STRASSE".

#include <optional>
#include <string_view>

#include "poi/poi_record.h"
#include "poi/text_fold.h"

namespace poi {

// What a name stands for: a text field, or in a table also a coordinate
// column.
struct NamedField {
  bool isCoord = false;
  TextField text = TextField::Name;
  Coord coord = Coord::X;

  bool operator==(const NamedField&) const = default;
};

enum class NameScope {
  // Name, remark and the address: what any format's named values may be.
  Map,
  // Those, and the coordinates and the rest of the record: the columns of
  // a table.
  Table,
};

// The field that a name stands for, or nullopt. Blanks around the name do
// not count, and neither do GDAL's prefixes "ogr_" and "ogr:".
std::optional<NamedField> FieldNamed(std::string_view utf8Name, NameScope scope, TextFolder& folder);

// The key under which a field travels as a property in formats that have
// no place of their own for it: "name", "description", "addr:street".
std::string_view StandardKey(TextField field);

}  // namespace poi
