/*
 * Defines the options that span formats as one constant table. Each entry holds the option's name,
 * its kind, its choices or sample values, a placeholder, a German help text and a setter that
 * writes the value into RunSettings. For OneOf options the setter receives the index of the chosen
 * word, so each setter maps that index by the order of its choice array. Some setters check their
 * value at once and throw OptionError, so a bad value is refused while options are read.
 * RunOptions hands out the table as a span.
 */
#include "run/run_options.h"

#include <string>
#include <string_view>

#include "lists/list_values.h"
#include "lists/where_filter.h"

namespace poi {
namespace {

// Index 0 is longlat and 1 mercator; CoordFormOf relies on this order.
constexpr std::string_view kCoordForms[] = {"longlat", "mercator"};
// Index 1, germany, selects RegionFilter::Germany in the --region setter; any other index means
// All.
constexpr std::string_view kRegions[] = {"all", "germany"};
// The order matches kPolicies in the --unmappable setter, which indexes it by the choice.
constexpr std::string_view kUnmappable[] = {"error", "replace", "translit"};
// Index 0 gives UTF-8; any other choice gives Windows-1252.
constexpr std::string_view kEncodings[] = {"utf-8", "cp1252"};

// Sample values listed for the text options --where, --dedupe and --sort.
constexpr std::string_view kWhereExamples[] = {"amenity=fuel", "name~^Aral", "opening_hours", "!disused"};
constexpr std::string_view kDedupeExamples[] = {"25", "0.5km", "25,alle"};
constexpr std::string_view kSortExamples[] = {"name", "city,name", "lon", "lat", "postcode", "street"};

// The file of --dropped holds the records with their properties and the
// reason: a format without properties would lose them. A .csv there is a
// table, the one form of it that keeps them.
void SetDropped(RunSettings& s, std::string_view path) {
  const FileFormat* f = FormatOfPath(path);
  if (f != nullptr && f == FormatNamed("csv")) f = FormatNamed("table");
  if (f == nullptr || !f->canWrite() || !f->holdsProperties) {
    // The message lists each writable format that holds properties and has at least one file
    // ending, joined by commas.
    std::string allowed;
    for (const FileFormat& each : FileFormats()) {
      if (!each.canWrite() || !each.holdsProperties || each.endings.empty()) continue;
      allowed.append(allowed.empty() ? "" : ", ").append(each.title);
    }
    throw OptionError{"--dropped braucht eine Datei eines Formats mit Eigenschaften (" + allowed +
                      "; .csv als table): '" + std::string(path) + "'"};
  }
  // Path and format are stored only after the check passes, so a refused value leaves the settings
  // unchanged.
  s.droppedPath = std::string(path);
  s.droppedFormat = f;
}

// Any choice other than 1 maps to LongLat, so index 0 gives the default.
CoordForm CoordFormOf(const OptionValue& v) { return v.choice() == 1 ? CoordForm::Mercator : CoordForm::LongLat; }

constexpr RunOption kRunOptions[] = {
    {"--input-coords", OptionKind::OneOf, kCoordForms, {}, "Zahlenformat der Eingabe (Vorgabe: longlat)",
     [](RunSettings& s, const OptionValue& v) { s.inputCoordForm = CoordFormOf(v); }},
    {"--output-coords", OptionKind::OneOf, kCoordForms, {}, "Zahlenformat der Ausgabe (Vorgabe: longlat)",
     [](RunSettings& s, const OptionValue& v) { s.outputCoordForm = CoordFormOf(v); }},
    {"--region", OptionKind::OneOf, kRegions, {}, "Filter: alle oder nur Deutschland (Vorgabe: all)",
     [](RunSettings& s, const OptionValue& v) {
       s.regionFilter = v.choice() == 1 ? RegionFilter::Germany : RegionFilter::All;
     }},
    {"--unmappable", OptionKind::OneOf, kUnmappable, {},
     "Zeichen ohne Windows-1252-Form: Fehler, '?' oder ähnlichste Buchstaben (Vorgabe: error)",
     [](RunSettings& s, const OptionValue& v) {
       constexpr Unmappable kPolicies[] = {Unmappable::Error, Unmappable::Replace, Unmappable::Translit};
       // The choice indexes kPolicies directly, so both arrays must keep the same three entries in
       // the same order.
       s.unmappable = kPolicies[v.choice()];
     }},
    {"--encoding", OptionKind::OneOf, kEncodings, {},
     "Zeichensatz von CSV, ASC und table (Vorgabe: cp1252; table: erkannt, geschrieben utf-8)",
     [](RunSettings& s, const OptionValue& v) {
       s.encoding = v.choice() == 0 ? TextEncoding::Utf8 : TextEncoding::Cp1252;
     }},
    {"--areas", OptionKind::Switch, {}, {},
     "auch Linien und Flächen, als ein Punkt: in der Fläche, in der Mitte der Linie",
     [](RunSettings& s, const OptionValue&) { s.areas = true; }},
    {"--bbox", OptionKind::Text, {}, "W,S,E,N", "nur POIs in diesem Rechteck (Grad: West, Süd, Ost, Nord)",
     [](RunSettings& s, const OptionValue& v) { s.box = ParseBox(v.text); }},
    {"--near", OptionKind::Text, {}, "LON,LAT,RADIUS", "nur POIs im Umkreis von RADIUS Metern um LON,LAT",
     [](RunSettings& s, const OptionValue& v) { s.nearby = ParseNear(v.text); }},
    {"--within", OptionKind::Text, {}, "DATEI",
     "nur POIs in den Flächen der DATEI (GeoJSON, KML oder .poly)",
     [](RunSettings& s, const OptionValue& v) {
       // An empty DATEI is refused here because ListStages loads polygons only when withinPath is
       // non-empty and would otherwise run without the filter.
       if (v.text.empty()) throw OptionError{"--within braucht eine DATEI"};
       s.withinPath = std::string(v.text);
     }},
    {"--where", OptionKind::Text, kWhereExamples, "AUSDRUCK",
     "nur POIs, für die AUSDRUCK gilt: k=w, k=w1|w2, k~regex, k, !k; mehrfach: alle",
     [](RunSettings& s, const OptionValue& v) {
       // The expression is parsed here only to refuse a bad one while options are read; the text
       // is stored and ListStages parses it again, and repeated --where options accumulate so that
       // all must hold.
       WhereCondition::Parse(v.text);
       s.where.emplace_back(v.text);
     }},
    {"--dedupe", OptionKind::Text, kDedupeExamples, "ABSTAND[,alle]",
     "Doppelte weglassen: gleicher Name (oder alle) nicht weiter als ABSTAND Meter",
     [](RunSettings& s, const OptionValue& v) { s.dedupe = ParseDedupe(v.text); }},
    {"--sort", OptionKind::Text, kSortExamples, "SCHLÜSSEL,...",
     "sortieren: name, city, postcode, street, lon, lat, distance:LON,LAT oder eine Eigenschaft "
     "(ihre Zahlen nach dem Wert vor Texten, Leeres zuletzt)",
     [](RunSettings& s, const OptionValue& v) { s.sortKeys = ParseSortKeys(v.text); }},
    {"--memory", OptionKind::Text, {}, "GRÖßE",
     "Speicher zum Sortieren, darüber Hilfsdateien (Vorgabe: 256MB)",
     [](RunSettings& s, const OptionValue& v) { s.memoryBudget = ParseMemory(v.text); }},
    {"--dropped", OptionKind::Text, {}, "DATEI",
     "Weggelassenes mit poi:grund in DATEI (GeoJSON, GPX, KML, OSM; .csv als table)",
     [](RunSettings& s, const OptionValue& v) { SetDropped(s, v.text); }},
    {"--strict", OptionKind::Switch, {}, {}, "jede Warnung ist ein Fehler (Exit-Status 1)",
     [](RunSettings& s, const OptionValue&) { s.strictWarnings = true; }},
};

}  // namespace

// The span refers to the static table and stays valid for the whole program.
std::span<const RunOption> RunOptions() { return kRunOptions; }

}  // namespace poi
