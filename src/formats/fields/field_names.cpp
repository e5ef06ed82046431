#include "formats/fields/field_names.h"

#include <algorithm>
#include <array>

namespace poi {
namespace {

using T = TextField;

struct Alias {
  std::string_view folded;  // as TextFolder folds it
  NamedField field;
  NameScope scope;
};

constexpr NamedField Text(TextField f) { return {false, f, Coord::X}; }
constexpr NamedField Number(Coord c) { return {true, TextField::Name, c}; }
constexpr NameScope kMap = NameScope::Map;
constexpr NameScope kTable = NameScope::Table;

// German and English, the forms that common tools write, and the labels of
// our own table. X is the longitude (east) and Y the latitude (north),
// whatever the record panel's labels "Lat./E" and "Long./N" seem to say.
constexpr Alias kAliases[] = {
    {"name", Text(T::Name), kMap},
    {"title", Text(T::Name), kMap},
    {"titel", Text(T::Name), kMap},
    {"bezeichnung", Text(T::Name), kMap},

    {"description", Text(T::Remark), kMap},
    {"desc", Text(T::Remark), kMap},
    {"beschreibung", Text(T::Remark), kMap},
    {"bemerkung", Text(T::Remark), kMap},
    {"comment", Text(T::Remark), kMap},
    {"kommentar", Text(T::Remark), kMap},
    {"note", Text(T::Remark), kMap},
    {"remark", Text(T::Remark), kMap},

    {"street", Text(T::Street), kMap},
    {"strasse", Text(T::Street), kMap},  // Straße folds to it
    {"addr:street", Text(T::Street), kMap},

    {"housenumber", Text(T::HouseNumber), kMap},
    {"house_number", Text(T::HouseNumber), kMap},
    {"hausnummer", Text(T::HouseNumber), kMap},
    {"hausnr", Text(T::HouseNumber), kMap},
    {"hausnr.", Text(T::HouseNumber), kMap},
    {"nr", Text(T::HouseNumber), kMap},
    {"nr.", Text(T::HouseNumber), kMap},
    {"addr:housenumber", Text(T::HouseNumber), kMap},

    {"postcode", Text(T::PostCode), kMap},
    {"zip", Text(T::PostCode), kMap},
    {"zipcode", Text(T::PostCode), kMap},
    {"postal_code", Text(T::PostCode), kMap},
    {"plz", Text(T::PostCode), kMap},
    {"postleitzahl", Text(T::PostCode), kMap},
    {"addr:postcode", Text(T::PostCode), kMap},

    {"city", Text(T::City), kMap},
    {"town", Text(T::City), kMap},
    {"ort", Text(T::City), kMap},
    {"stadt", Text(T::City), kMap},
    {"addr:city", Text(T::City), kMap},

    {"header", Text(T::Header), kTable},
    {"feld 7", Text(T::Extra7), kTable},
    {"feld 9", Text(T::Extra9), kTable},

    {"l\xC3\xA4ngengrad", Number(Coord::X), kTable},
    {"laengengrad", Number(Coord::X), kTable},
    {"l\xC3\xA4nge", Number(Coord::X), kTable},
    {"laenge", Number(Coord::X), kTable},
    {"lon", Number(Coord::X), kTable},
    {"lng", Number(Coord::X), kTable},
    {"longitude", Number(Coord::X), kTable},
    {"x", Number(Coord::X), kTable},
    {"ost", Number(Coord::X), kTable},
    {"lat./e", Number(Coord::X), kTable},
    {"breitengrad", Number(Coord::Y), kTable},
    {"breite", Number(Coord::Y), kTable},
    {"lat", Number(Coord::Y), kTable},
    {"latitude", Number(Coord::Y), kTable},
    {"y", Number(Coord::Y), kTable},
    {"nord", Number(Coord::Y), kTable},
    {"long./n", Number(Coord::Y), kTable},
    {"x2", Number(Coord::X2), kTable},
    {"y2", Number(Coord::Y2), kTable},
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view name) {
  // A no-break space (U+00A0) counts as a blank, as spreadsheets write it.
  constexpr std::string_view kNoBreakSpace = "\xC2\xA0";
  for (;;) {
    if (!name.empty() && IsBlank(name.front())) {
      name.remove_prefix(1);
    } else if (name.starts_with(kNoBreakSpace)) {
      name.remove_prefix(kNoBreakSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!name.empty() && IsBlank(name.back())) {
      name.remove_suffix(1);
    } else if (name.ends_with(kNoBreakSpace)) {
      name.remove_suffix(kNoBreakSpace.size());
    } else {
      break;
    }
  }
  return name;
}

}  // namespace

std::optional<NamedField> FieldNamed(std::string_view utf8Name, NameScope scope, TextFolder& folder) {
  std::string_view folded = folder.Fold(Trimmed(utf8Name));
  // GDAL passes on fields it does not know under these prefixes.
  if (folded.starts_with("ogr_") || folded.starts_with("ogr:")) folded.remove_prefix(4);
  for (const Alias& a : kAliases) {
    if (a.folded == folded && (a.scope == NameScope::Map || scope == NameScope::Table)) return a.field;
  }
  return std::nullopt;
}

std::string_view StandardKey(TextField field) {
  switch (field) {
    case T::Name: return "name";
    case T::Remark: return "description";
    case T::Street: return "addr:street";
    case T::HouseNumber: return "addr:housenumber";
    case T::PostCode: return "addr:postcode";
    case T::City: return "addr:city";
    case T::Header: return "poi:header";
    case T::Extra7: return "poi:extra7";
    case T::Extra9: return "poi:extra9";
    case T::Line: break;
  }
  return {};
}

}  // namespace poi
