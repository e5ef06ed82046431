#pragma once
// The columns of a table: which field of the record each one holds, the
// names a header row may give them, and the names our writer gives them.
// A column that names no field holds a property of that name.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_settings.h"
#include "poi/poi_record.h"

namespace poi {

struct TableColumn {
  // Ignored: a name that no field has; a reader makes such a column a
  // Property, whose key it keeps itself.
  enum class Kind : std::uint8_t { Ignored, Text, Number, Property };
  Kind kind = Kind::Ignored;
  TextField text = TextField::Name;
  Coord coord = Coord::X;

  bool operator==(const TableColumn&) const = default;
};

// The column a header cell names (UTF-8), in any letter case, with
// blanks around it; Ignored for a name no field has. German and English
// names, the labels of the record panel, and our writer's names.
TableColumn ColumnNamed(std::string_view name);

// The columns our writer writes, in order: those of our CSV first, so that
// a table without a header row has the CSV's eight columns, then the rest
// of the record.
std::span<const TableColumn> WrittenColumns();
inline constexpr std::size_t kHeaderlessColumnCount = 8;

// The name our writer gives a column: German, and for X and Y the name of
// the number form.
std::string_view WrittenName(const TableColumn& column, CoordForm form);

// A few of the names that a header may give X or Y, for the message when
// it gives none.
std::string_view NamesFor(Coord c);

// A column that --columns names for a field: "lon=Längengrad".
struct ChosenColumn {
  TableColumn column;
  std::string name;  // the header's name, UTF-8, blanks around it dropped
};
// The columns that --columns names, in its order: "FELD=SPALTE,..." with
// the fields name, remark, street, housenumber, postcode, city, lon and
// lat, each at most once. Throws PoiError with the German message that
// names what is wrong.
std::vector<ChosenColumn> ParseColumnChoice(std::string_view text);
// The fields that --columns knows, for its help and messages.
inline constexpr std::string_view kChoosableFields = "name, remark, street, housenumber, postcode, city, lon, lat";

}  // namespace poi
