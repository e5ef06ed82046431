/*
 * Maps between table columns and record fields. It covers the names a header cell may give
 * (through FieldNamed in table scope), the writer's fixed column order and German names, and the
 * FELD=SPALTE list of --columns. A text column carries coord X as filler and a number column
 * carries TextField::Name, so the defaulted operator== matches columns only by their meaningful
 * part.
 */
#include "formats/table/table_columns.h"

#include <algorithm>
#include <optional>

#include "poi/errors.h"

#include "formats/fields/field_names.h"

namespace poi {
namespace {

using T = TextField;

// The unused member gets a fixed value, so that two Text columns of one field always compare
// equal.
constexpr TableColumn Text(TextField f) { return {TableColumn::Kind::Text, f, Coord::X}; }
constexpr TableColumn Number(Coord c) { return {TableColumn::Kind::Number, TextField::Name, c}; }

[[noreturn]] void ColumnsError(const std::string& why) { throw PoiError("--columns: " + why); }

// The first eight are the CSV's columns, matching kHeaderlessColumnCount; a table without a header
// row is read with just these.
constexpr TableColumn kWritten[] = {
    Text(T::Name),   Text(T::Remark), Number(Coord::X), Number(Coord::Y),  Text(T::PostCode),
    Text(T::City),   Text(T::Street), Text(T::HouseNumber), Text(T::Header), Text(T::Extra7),
    Text(T::Extra9), Number(Coord::X2), Number(Coord::Y2),
};

}  // namespace

TableColumn ColumnNamed(std::string_view utf8Name) {
  thread_local TextFolder folder;
  const std::optional<NamedField> named = FieldNamed(utf8Name, NameScope::Table, folder);
  // A name unknown to FieldNamed gives the default column, whose kind is Ignored.
  if (!named) return {};
  return named->isCoord ? Number(named->coord) : Text(named->text);
}

std::span<const TableColumn> WrittenColumns() { return kWritten; }

std::string_view WrittenName(const TableColumn& column, CoordForm form) {
  if (column.kind == TableColumn::Kind::Number) {
    // Only X and Y change their names with the coordinate form; X2 and Y2 keep theirs.
    const bool degrees = form == CoordForm::LongLat;
    switch (column.coord) {
      case Coord::X: return degrees ? "Längengrad" : "X";
      case Coord::Y: return degrees ? "Breitengrad" : "Y";
      case Coord::X2: return "X2";
      case Coord::Y2: return "Y2";
    }
  }
  switch (column.text) {
    case T::Name: return "Name";
    case T::Remark: return "Bemerkung";
    case T::PostCode: return "PLZ";
    case T::City: return "Ort";
    case T::Street: return "Straße";
    case T::HouseNumber: return "Hausnummer";
    case T::Header: return "Header";
    case T::Extra7: return "Feld 7";
    case T::Extra9: return "Feld 9";
    // Line has no column name, so it falls through to the empty view.
    case T::Line: break;
  }
  return {};
}

std::string_view NamesFor(Coord c) {
  return c == Coord::X ? "Längengrad, Lon, Longitude, X, Ost" : "Breitengrad, Lat, Latitude, Y, Nord";
}

std::vector<ChosenColumn> ParseColumnChoice(std::string_view text) {
  struct Field {
    std::string_view key;
    TableColumn column;
  };
  static constexpr Field kFields[] = {
      {"name", Text(T::Name)},         {"remark", Text(T::Remark)},     {"street", Text(T::Street)},
      {"housenumber", Text(T::HouseNumber)}, {"postcode", Text(T::PostCode)}, {"city", Text(T::City)},
      {"lon", Number(Coord::X)},       {"lat", Number(Coord::Y)},
  };
  std::vector<ChosenColumn> chosen;
  if (text.empty()) ColumnsError("leer; erwartet wird FELD=SPALTE, etwa lon=Längengrad,lat=Breitengrad");
  // Items are split at commas. Only the column name is trimmed, not the key, so "lon=Länge,
  // lat=Breite" fails on the key " lat". A trailing comma leaves an empty item without '=', which
  // throws.
  for (std::string_view rest = text;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      ColumnsError(std::string("'").append(item).append("' ist nicht FELD=SPALTE"));
    }
    const std::string_view key = item.substr(0, equals);
    std::string_view name = item.substr(equals + 1);
    // On an all-blank name, npos is clamped to the size, which leaves the name empty for the check
    // below.
    name.remove_prefix(std::min(name.find_first_not_of(" \t"), name.size()));
    // On an empty name, npos + 1 wraps to 0 and keeps it empty.
    name = name.substr(0, name.find_last_not_of(" \t") + 1);
    const Field* field = nullptr;
    for (const Field& f : kFields) {
      if (f.key == key) field = &f;
    }
    if (field == nullptr) {
      ColumnsError("unbekanntes Feld '" + std::string(key) + "' (erlaubt: " + std::string(kChoosableFields) + ")");
    }
    if (name.empty()) ColumnsError("keine Spalte für " + std::string(key));
    for (const ChosenColumn& c : chosen) {
      // Duplicates are found by comparing columns, so each of the eight fields can appear only
      // once.
      if (c.column == field->column) ColumnsError("Feld " + std::string(key) + " zweimal");
    }
    chosen.push_back({field->column, std::string(name)});
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return chosen;
}

}  // namespace poi
