/*
 * Holds the table of every file format and answers the converter's questions about it: which
 * format a command-line name, a path or the first bytes of a file stand for, and which names can
 * be read or written. The table lives in a function-local static that is built on the first call
 * to Formats(), and every lookup goes through that function. FormatOfPath tries, in turn, the
 * three-character type key of the path, the type key of its name without packing, and the longest
 * matching ending. Table order settles ties in FormatOfTypeKey and FormatOfContent.
 */
#include "formats/format_table.h"

#include <array>

#include "formats/asc/asc_format.h"
#include "formats/csv/csv_format.h"
#include "formats/dat/dat_format.h"
#include "formats/geojson/geojson_format.h"
#include "formats/gpx/gpx_format.h"
#include "formats/kml/kml_format.h"
#include "formats/osm/osm_format.h"
#include "formats/table/table_format.h"
#include "io/packing.h"
#include "poi/ascii_case.h"

namespace poi {
namespace {

using T = TextField;
using C = Coord;

// Every field but the raw line.
constexpr FieldSet kWholeRecord({T::Header, T::Name, T::Remark, T::HouseNumber, T::Street, T::City, T::Extra7,
                                 T::PostCode, T::Extra9},
                                {C::X, C::Y, C::X2, C::Y2});

// The table's spans point into these namespace-scope arrays, which have static storage and so stay
// valid for as long as the table does.
constexpr std::string_view kGpxEndings[] = {".gpx"};
constexpr std::string_view kKmlEndings[] = {".kml"};
constexpr std::string_view kGeoJsonEndings[] = {".geojson", ".json"};
constexpr std::string_view kGeoJsonSeqEndings[] = {".geojsonl", ".geojsons", ".ndjson"};
constexpr std::string_view kOsmEndings[] = {".osm", ".osm.bz2", ".osm.gz", ".osm.pbf", ".pbf"};

constexpr std::string_view kTableUsualEndings[] = {".csv", ".tsv", ".txt"};

// Built on first use, so that the format table is there for everyone who
// asks, whenever they are initialised.
std::span<const FileFormat> Formats() {
  // Order matters: FormatOfTypeKey, FormatNamed and FormatOfContent return the first entry that
  // fits, and FormatOfPath keeps the first of endings of equal length.
  static const std::array kFormats = {
      FileFormat{.key = "dat",
                 .description = "Binäre POI-Datensätze",
                 .title = "DAT",
                 .typeKey = "DAT",
                 .shownFields = kWholeRecord,
                 .holdsProperties = false,
                 .makeReader = MakeDatReader,
                 .makeWriter = MakeDatWriter,
                 .identify = IdentifyDat},
      FileFormat{.key = "csv",
                 .description = "Eine Zeile je POI: Name,Bemerkung,X,Y,PLZ,Ort,Straße,Hausnummer",
                 .title = "CSV",
                 .typeKey = "CSV",
                 .shownFields = FieldSet({T::Line, T::Name, T::Remark, T::HouseNumber, T::Street, T::City, T::PostCode},
                                         {C::X, C::Y}),
                 .holdsProperties = false,
                 .makeReader = MakeCsvReader,
                 .makeWriter = MakeCsvWriter,
                 .identify = IdentifyCsv},
      // Street and City show although the format has no such columns: the
      // record panel has always shown them for ASC input.
      FileFormat{.key = "asc",
                 .description = "Eine Zeile je POI: X, Y, \"Name;Bemerkung\"",
                 .title = "ASC",
                 .typeKey = "ASC",
                 .shownFields = FieldSet({T::Line, T::Name, T::Remark, T::Street, T::City}, {C::X, C::Y}),
                 .holdsProperties = false,
                 .makeReader = MakeAscReader,
                 .makeWriter = MakeAscWriter,
                 .identify = IdentifyAsc,
                 .options = AscOptions()},
      FileFormat{.key = "gpx",
                 .description = "GPX 1.1, Wegpunkte",
                 .title = "GPX",
                 .endings = kGpxEndings,
                 .shownFields = kWholeRecord,
                 .holdsProperties = true,
                 .makeReader = MakeGpxReader,
                 .makeWriter = MakeGpxWriter,
                 .identify = IdentifyGpx,
                 .options = GpxOptions()},
      FileFormat{.key = "kml",
                 .description = "KML 2.2, Placemarks mit Punkten (mit --areas auch Linien und Flächen)",
                 .title = "KML",
                 .endings = kKmlEndings,
                 .shownFields = kWholeRecord,
                 .holdsProperties = true,
                 .makeReader = MakeKmlReader,
                 .makeWriter = MakeKmlWriter,
                 .identify = IdentifyKml},
      FileFormat{.key = "geojson",
                 .description = "GeoJSON-FeatureCollection (RFC 7946)",
                 .title = "GeoJSON",
                 .endings = kGeoJsonEndings,
                 .shownFields = kWholeRecord,
                 .holdsProperties = true,
                 .holdsNull = true,
                 .makeReader = MakeGeoJsonReader,
                 .makeWriter = MakeGeoJsonWriter,
                 .identify = IdentifyGeoJson},
      FileFormat{.key = "geojsonseq",
                 .description = "GeoJSON-Textfolge (RFC 8142), ein Feature je Zeile",
                 .title = "GeoJSON-Textfolge",
                 .endings = kGeoJsonSeqEndings,
                 .shownFields = kWholeRecord,
                 .holdsProperties = true,
                 .holdsNull = true,
                 .makeReader = MakeGeoJsonSeqReader,
                 .makeWriter = MakeGeoJsonSeqWriter,
                 .identify = IdentifyGeoJsonSeq},
      FileFormat{.key = "osm",
                 .description = "OpenStreetMap: Knoten (mit --areas auch Flächen), schreibt .osm oder .osm.pbf",
                 .title = "OSM",
                 .endings = kOsmEndings,
                 .shownFields = kWholeRecord,
                 .holdsProperties = true,
                 .makeReader = MakeOsmReader,
                 .makeWriter = MakeOsmWriter,
                 .identify = IdentifyOsm,
                 .options = OsmOptions()},
      // No ending that chooses it: a .csv file is the eight-column CSV
      // unless --from or --to says table.
      FileFormat{.key = "table",
                 .description = "Tabelle für Tabellenkalkulationen: Kopfzeile, ';' ',' oder Tab, UTF-8 oder "
                                "Windows-1252",
                 .title = "Tabelle",
                 .usualEndings = kTableUsualEndings,
                 .shownFields = kWholeRecord,
                 .holdsProperties = true,
                 .holdsNull = true,
                 .makeReader = MakeTableReader,
                 .makeWriter = MakeTableWriter,
                 .identify = IdentifyTable,
                 .options = TableOptions()},
  };
  return kFormats;
}

}  // namespace

std::span<const FileFormat> FileFormats() { return Formats(); }

const FileFormat* FormatNamed(std::string_view key) {
  // A linear scan with ASCII case folding, so "GPX" and "Gpx" both find the entry keyed "gpx".
  for (const FileFormat& f : Formats()) {
    if (EqualFoldingAscii(key, f.key)) return &f;
  }
  return nullptr;
}

const FileFormat* FormatOfTypeKey(std::string_view path) {
  // Only the last three characters count: "C:\\poi\\Tank.CSV" gives "CSV" and so CSV, and "Xdat"
  // gives DAT. A path of three characters or fewer is compared whole.
  const std::string_view key = path.size() > 3 ? path.substr(path.size() - 3) : path;
  for (const FileFormat& f : Formats()) {
    // Formats with an empty typeKey are skipped, so only the entries that set one can match here;
    // "x.gpx" falls through to the endings.
    if (!f.typeKey.empty() && EqualFoldingAscii(key, f.typeKey)) return &f;
  }
  return nullptr;
}

const FileFormat* FormatOfPath(std::string_view path) {
  if (const FileFormat* f = FormatOfTypeKey(path)) return f;
  // A packed file is known by the name it has without its packing:
  // "pois.csv.gz" is CSV, "karte.kmz" KML.
  const std::string name = NameWithoutPacking(path);
  // The type key is tried a second time only when stripping the packing changed the name, either
  // in its length or in its last character.
  if (name.size() != path.size() || name.back() != path.back()) {
    if (const FileFormat* f = FormatOfTypeKey(name)) return f;
  }
  // The longest ending wins: "x.osm.pbf" is OSM, not a bare ".pbf".
  const FileFormat* best = nullptr;
  std::size_t bestLength = 0;
  for (const FileFormat& f : Formats()) {
    for (std::string_view ending : f.endings) {
      // For "a.osm.pbf", ".pbf" (4 characters) matches first, and then ".osm.pbf" (8 characters)
      // replaces it because it is longer.
      if (ending.size() > bestLength && (EndsWithFoldingAscii(path, ending) || EndsWithFoldingAscii(name, ending))) {
        best = &f;
        bestLength = ending.size();
      }
    }
  }
  // Null when no type key and no ending fits.
  return best;
}

const FileFormat* FormatOfContent(std::string_view head) {
  const FileFormat* maybe = nullptr;
  for (const FileFormat& f : Formats()) {
    // A format without an identify function, or one that cannot be read, is never offered for
    // input, whatever its content.
    if (f.identify == nullptr || !f.canRead()) continue;
    const Identified answer = f.identify(head);
    // A sure answer ends the search at once, while only the first Maybe is remembered. So a later
    // Yes beats an earlier Maybe, and among several Maybes the earliest in the table wins.
    if (answer == Identified::Yes) return &f;
    if (answer == Identified::Maybe && maybe == nullptr) maybe = &f;
  }
  // Null when no format answered Yes or Maybe.
  return maybe;
}

std::string FormatNameList(bool forWriting) {
  std::string list;
  for (const FileFormat& f : Formats()) {
    // The filter follows the factories: a null makeWriter or makeReader leaves the key out of the
    // matching list.
    if (!(forWriting ? f.canWrite() : f.canRead())) continue;
    // The separator goes in before every key but the first, so the list has no trailing comma and
    // is empty when no format qualifies.
    if (!list.empty()) list += ", ";
    list += f.key;
  }
  return list;
}

}  // namespace poi
