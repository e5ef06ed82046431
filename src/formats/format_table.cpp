#include "formats/format_table.h"

#include <array>

#include "formats/asc_format.h"
#include "formats/csv_format.h"
#include "formats/dat_format.h"
#include "formats/geojson_format.h"
#include "formats/gpx_format.h"
#include "formats/kml_format.h"
#include "formats/osm_format.h"
#include "formats/table_format.h"

namespace poi {
namespace {

using T = TextField;
using C = Coord;

// Every field but the raw line.
constexpr FieldSet kWholeRecord({T::Header, T::Name, T::Remark, T::HouseNumber, T::Street, T::City, T::Extra7,
                                 T::PostCode, T::Extra9},
                                {C::X, C::Y, C::X2, C::Y2});

constexpr std::string_view kGpxEndings[] = {".gpx"};
constexpr std::string_view kKmlEndings[] = {".kml"};
constexpr std::string_view kGeoJsonEndings[] = {".geojson", ".json"};
constexpr std::string_view kGeoJsonSeqEndings[] = {".geojsonl", ".geojsons", ".ndjson"};
constexpr std::string_view kOsmEndings[] = {".osm", ".osm.bz2", ".osm.gz", ".osm.pbf", ".pbf"};

constexpr std::array kFormats = {
    FileFormat{"dat", "Bin\xE4re POI-Datens\xE4tze", "DAT", {}, kWholeRecord, MakeDatReader, MakeDatWriter},
    FileFormat{"csv", "Eine Zeile je POI: Name,Bemerkung,X,Y,PLZ,Ort,Stra\xDF" "e,Hausnummer", "CSV", {},
               FieldSet({T::Line, T::Name, T::Remark, T::HouseNumber, T::Street, T::City, T::PostCode}, {C::X, C::Y}),
               MakeCsvReader, MakeCsvWriter},
    // Street and City show although the format has no such columns: the
    // record panel has always shown them for ASC input.
    FileFormat{"asc", "Eine Zeile je POI: X, Y, \"Name;Bemerkung\"", "ASC", {},
               FieldSet({T::Line, T::Name, T::Remark, T::Street, T::City}, {C::X, C::Y}), MakeAscReader, MakeAscWriter},
    FileFormat{"gpx", "GPX 1.1, Wegpunkte", {}, kGpxEndings, kWholeRecord, MakeGpxReader, MakeGpxWriter},
    FileFormat{"kml", "KML 2.2, Placemarks mit Punkt", {}, kKmlEndings, kWholeRecord, MakeKmlReader, MakeKmlWriter},
    FileFormat{"geojson", "GeoJSON-FeatureCollection (RFC 7946)", {}, kGeoJsonEndings, kWholeRecord, MakeGeoJsonReader,
               MakeGeoJsonWriter},
    FileFormat{"geojsonseq", "GeoJSON-Textfolge (RFC 8142), ein Feature je Zeile", {}, kGeoJsonSeqEndings,
               kWholeRecord, MakeGeoJsonSeqReader, MakeGeoJsonSeqWriter},
    FileFormat{"osm", "OpenStreetMap: Knoten (mit --osm-areas auch Fl\xE4" "chen), schreibt .osm oder .osm.pbf", {},
               kOsmEndings, kWholeRecord, MakeOsmReader, MakeOsmWriter},
    // No ending: a .csv file is the eight-column CSV unless --from or --to
    // says table.
    FileFormat{"table", "Tabelle f\xFCr Tabellenkalkulationen: Kopfzeile, ';' ',' oder Tab, UTF-8 oder Windows-1252",
               {}, {}, kWholeRecord, MakeTableReader, MakeTableWriter},
};

char FoldAsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualFoldingAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiLower(a[i]) != FoldAsciiLower(b[i])) return false;
  }
  return true;
}

bool EndsWithFoldingAscii(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && EqualFoldingAscii(text.substr(text.size() - ending.size()), ending);
}

}  // namespace

std::span<const FileFormat> FileFormats() { return kFormats; }

const FileFormat* FormatNamed(std::string_view key) {
  for (const FileFormat& f : kFormats) {
    if (EqualFoldingAscii(key, f.key)) return &f;
  }
  return nullptr;
}

const FileFormat* FormatOfTypeKey(std::string_view path) {
  const std::string_view key = path.size() > 3 ? path.substr(path.size() - 3) : path;
  for (const FileFormat& f : kFormats) {
    if (!f.typeKey.empty() && EqualFoldingAscii(key, f.typeKey)) return &f;
  }
  return nullptr;
}

const FileFormat* FormatOfPath(std::string_view path) {
  if (const FileFormat* f = FormatOfTypeKey(path)) return f;
  // The longest ending wins: "x.osm.pbf" is OSM, not a bare ".pbf".
  const FileFormat* best = nullptr;
  std::size_t bestLength = 0;
  for (const FileFormat& f : kFormats) {
    for (std::string_view ending : f.endings) {
      if (ending.size() > bestLength && EndsWithFoldingAscii(path, ending)) {
        best = &f;
        bestLength = ending.size();
      }
    }
  }
  return best;
}

std::string FormatNameList(bool forWriting) {
  std::string list;
  for (const FileFormat& f : kFormats) {
    if (!(forWriting ? f.canWrite() : f.canRead())) continue;
    if (!list.empty()) list += ", ";
    list += f.key;
  }
  return list;
}

}  // namespace poi
