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

    {"längengrad", Number(Coord::X), kTable},
    {"laengengrad", Number(Coord::X), kTable},
    {"länge", Number(Coord::X), kTable},
    {"laenge", Number(Coord::X), kTable},
    {"lon", Number(Coord::X), kTable},
    {"long", Number(Coord::X), kTable},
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

const Alias* AliasOf(std::string_view folded, NameScope scope) {
  for (const Alias& a : kAliases) {
    if (a.folded == folded && (a.scope == NameScope::Map || scope == NameScope::Table)) return &a;
  }
  return nullptr;
}

// Open data names its position columns with a unit after them and a
// prefix of their group before: "Längengrad [DG]", "lat (WGS84)",
// "Breite [°]", "geo_Longitude", "wgs84_lat", "koord_x". The name without
// them, folded already. A bracket of digits alone stays: it is the number
// that tells two columns of one name apart ("Name (2)").
std::string_view WithoutUnitAndGroup(std::string_view folded) {
  if (!folded.empty() && (folded.back() == ']' || folded.back() == ')')) {
    const std::size_t open = folded.find_last_of(folded.back() == ']' ? '[' : '(');
    if (open != std::string_view::npos && open > 0) {
      const std::string_view inside = folded.substr(open + 1, folded.size() - open - 2);
      if (inside.find_first_not_of("0123456789") != std::string_view::npos) {
        folded = Trimmed(folded.substr(0, open));
      }
    }
  }
  constexpr std::string_view kGroups[] = {"geo", "wgs84", "wgs 84", "koord", "koordinate", "coord", "coordinate"};
  for (const std::string_view group : kGroups) {
    if (folded.size() > group.size() + 1 && folded.starts_with(group) &&
        std::string_view("_.:- ").find(folded[group.size()]) != std::string_view::npos) {
      return folded.substr(group.size() + 1);
    }
  }
  return folded;
}

}  // namespace

std::optional<NamedField> FieldNamed(std::string_view utf8Name, NameScope scope, TextFolder& folder) {
  std::string_view folded = folder.Fold(Trimmed(utf8Name));
  // GDAL passes on fields it does not know under these prefixes.
  if (folded.starts_with("ogr_") || folded.starts_with("ogr:")) folded.remove_prefix(4);
  if (const Alias* a = AliasOf(folded, scope)) return a->field;
  // Units and groups count only for the position, where they are common;
  // "geo_name" stays a property of its own.
  if (scope == NameScope::Table) {
    const Alias* a = AliasOf(WithoutUnitAndGroup(folded), scope);
    if (a != nullptr && a->field.isCoord && (a->field.coord == Coord::X || a->field.coord == Coord::Y)) return a->field;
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
