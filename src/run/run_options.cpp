#include "run/run_options.h"

#include <string_view>

namespace poi {
namespace {

constexpr std::string_view kCoordForms[] = {"longlat", "mercator"};
constexpr std::string_view kRegions[] = {"all", "germany"};
constexpr std::string_view kUnmappable[] = {"error", "replace", "translit"};
constexpr std::string_view kEncodings[] = {"utf-8", "cp1252"};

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
     "Zeichen ohne Windows-1252-Form: Fehler, '?' oder \xC3\xA4hnlichste Buchstaben (Vorgabe: error)",
     [](RunSettings& s, const OptionValue& v) {
       constexpr Unmappable kPolicies[] = {Unmappable::Error, Unmappable::Replace, Unmappable::Translit};
       s.unmappable = kPolicies[v.choice()];
     }},
    {"--encoding", OptionKind::OneOf, kEncodings, {},
     "Zeichensatz von CSV, ASC und table (Vorgabe: cp1252; table: erkannt, geschrieben utf-8)",
     [](RunSettings& s, const OptionValue& v) {
       s.encoding = v.choice() == 0 ? TextEncoding::Utf8 : TextEncoding::Cp1252;
     }},
    {"--areas", OptionKind::Switch, {}, {},
     "auch Linien und Fl\xC3\xA4" "chen, als ein Punkt: in der Fl\xC3\xA4" "che, in der Mitte der Linie",
     [](RunSettings& s, const OptionValue&) { s.areas = true; }},
    {"--strict", OptionKind::Switch, {}, {}, "jede Warnung ist ein Fehler (Exit-Status 1)",
     [](RunSettings& s, const OptionValue&) { s.strictWarnings = true; }},
};

}  // namespace

std::span<const RunOption> RunOptions() { return kRunOptions; }

}  // namespace poi
