#pragma once
// The columns of a table: which field of the record each one holds, the
// names a header row may give them, and the names our writer gives them.
// A column that names no field holds a property of that name.

#include <cstdint>
#include <span>
#include <string_view>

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

}  // namespace poi
