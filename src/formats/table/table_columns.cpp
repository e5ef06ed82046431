#include "formats/table/table_columns.h"

#include <string>

#include "poi/text_encoding.h"

namespace poi {
namespace {

using T = TextField;

constexpr TableColumn Text(TextField f) { return {TableColumn::Kind::Text, f, Coord::X}; }
constexpr TableColumn Number(Coord c) { return {TableColumn::Kind::Number, TextField::Name, c}; }

struct Name {
  std::string_view folded;  // lower case, Windows-1252
  TableColumn column;
};

// X is the longitude (east) and Y the latitude (north), whatever the record
// panel's labels "Lat./E" and "Long./N" seem to say.
constexpr Name kNames[] = {
    {"name", Text(T::Name)},
    {"bemerkung", Text(T::Remark)},
    {"beschreibung", Text(T::Remark)},
    {"description", Text(T::Remark)},
    {"remark", Text(T::Remark)},
    {"l\xE4ngengrad", Number(Coord::X)},
    {"laengengrad", Number(Coord::X)},
    {"l\xE4nge", Number(Coord::X)},
    {"laenge", Number(Coord::X)},
    {"lon", Number(Coord::X)},
    {"lng", Number(Coord::X)},
    {"longitude", Number(Coord::X)},
    {"x", Number(Coord::X)},
    {"ost", Number(Coord::X)},
    {"lat./e", Number(Coord::X)},
    {"breitengrad", Number(Coord::Y)},
    {"breite", Number(Coord::Y)},
    {"lat", Number(Coord::Y)},
    {"latitude", Number(Coord::Y)},
    {"y", Number(Coord::Y)},
    {"nord", Number(Coord::Y)},
    {"long./n", Number(Coord::Y)},
    {"plz", Text(T::PostCode)},
    {"postleitzahl", Text(T::PostCode)},
    {"postcode", Text(T::PostCode)},
    {"ort", Text(T::City)},
    {"stadt", Text(T::City)},
    {"city", Text(T::City)},
    {"stra\xDF" "e", Text(T::Street)},
    {"strasse", Text(T::Street)},
    {"street", Text(T::Street)},
    {"hausnummer", Text(T::HouseNumber)},
    {"hausnr", Text(T::HouseNumber)},
    {"hausnr.", Text(T::HouseNumber)},
    {"nr", Text(T::HouseNumber)},
    {"nr.", Text(T::HouseNumber)},
    {"housenumber", Text(T::HouseNumber)},
    {"header", Text(T::Header)},
    {"feld 7", Text(T::Extra7)},
    {"feld 9", Text(T::Extra9)},
    {"x2", Number(Coord::X2)},
    {"y2", Number(Coord::Y2)},
};

constexpr TableColumn kWritten[] = {
    Text(T::Name),   Text(T::Remark), Number(Coord::X), Number(Coord::Y),  Text(T::PostCode),
    Text(T::City),   Text(T::Street), Text(T::HouseNumber), Text(T::Header), Text(T::Extra7),
    Text(T::Extra9), Number(Coord::X2), Number(Coord::Y2),
};

// Lower case for ASCII and for the Windows-1252 letters with accents
// (Ä to ä, and so on; 0xD7 is the multiplication sign).
char FoldCase(char c) {
  const auto b = static_cast<unsigned char>(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) return static_cast<char>(b + 0x20);
  return c;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }

}  // namespace

TableColumn ColumnNamed(std::string_view utf8Name) {
  // The names are compared in Windows-1252, which holds every letter that
  // they have.
  std::string folded;
  Utf8ToCp1252(Unmappable::Replace).Append(folded, utf8Name, {});
  std::string_view name = folded;
  while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  folded = std::string(name);
  for (char& c : folded) c = FoldCase(c);
  for (const Name& n : kNames) {
    if (n.folded == folded) return n.column;
  }
  return {};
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
