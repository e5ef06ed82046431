#include "formats/table/table_columns.h"

#include <optional>

#include "formats/fields/field_names.h"

namespace poi {
namespace {

using T = TextField;

constexpr TableColumn Text(TextField f) { return {TableColumn::Kind::Text, f, Coord::X}; }
constexpr TableColumn Number(Coord c) { return {TableColumn::Kind::Number, TextField::Name, c}; }

constexpr TableColumn kWritten[] = {
    Text(T::Name),   Text(T::Remark), Number(Coord::X), Number(Coord::Y),  Text(T::PostCode),
    Text(T::City),   Text(T::Street), Text(T::HouseNumber), Text(T::Header), Text(T::Extra7),
    Text(T::Extra9), Number(Coord::X2), Number(Coord::Y2),
};

}  // namespace

TableColumn ColumnNamed(std::string_view utf8Name) {
  thread_local TextFolder folder;
  const std::optional<NamedField> named = FieldNamed(utf8Name, NameScope::Table, folder);
  if (!named) return {};
  return named->isCoord ? Number(named->coord) : Text(named->text);
}

std::span<const TableColumn> WrittenColumns() { return kWritten; }

std::string_view WrittenName(const TableColumn& column, CoordForm form) {
  if (column.kind == TableColumn::Kind::Number) {
    const bool degrees = form == CoordForm::LongLat;
    switch (column.coord) {
      case Coord::X: return degrees ? "L\xC3\xA4ngengrad" : "X";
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
    case T::Street: return "Stra\xC3\x9F" "e";
    case T::HouseNumber: return "Hausnummer";
    case T::Header: return "Header";
    case T::Extra7: return "Feld 7";
    case T::Extra9: return "Feld 9";
    case T::Line: break;
  }
  return {};
}

std::string_view NamesFor(Coord c) {
  return c == Coord::X ? "L\xC3\xA4ngengrad, Lon, Longitude, X, Ost" : "Breitengrad, Lat, Latitude, Y, Nord";
}

}  // namespace poi
