/*
 * Declares the table format's command-line options: each entry pairs a flag with its kind, its
 * allowed values or examples, a help text and a lambda that writes the given value into
 * FormatSettings. TableOptions hands the array out as a span.
 */
#include "formats/table/table_columns.h"
#include "formats/table/table_format.h"
#include "poi/errors.h"

namespace poi {
namespace {

// For --delimiter, "tab" becomes '\t' and each other choice becomes its single character.
constexpr std::string_view kDelimiters[] = {";", ",", "tab"};
constexpr std::string_view kPrecisions[] = {"text", "full"};
constexpr std::string_view kColumnExamples[] = {"lon=Längengrad,lat=Breitengrad", "name=Betreiber",
                                                "lon=X_WGS84,lat=Y_WGS84,street=Adresse"};
constexpr FormatOption kTableOptions[] = {
    {"--delimiter", OptionKind::OneOf, kDelimiters, {}, "Trennzeichen von table (Vorgabe: erkannt; geschrieben ';')",
     [](FormatSettings& s, const OptionValue& v) { s.tableDelimiter = v.text == "tab" ? '\t' : v.text[0]; }},
    {"--precision", OptionKind::OneOf, kPrecisions, {},
     "Koordinaten in table: wie die Textform oder mit allen Stellen, bitgenau (Vorgabe: text)",
     [](FormatSettings& s, const OptionValue& v) { s.fullPrecision = v.text == "full"; }},
    {"--lenient", OptionKind::Switch, {}, {},
     "table: Zeilen mit zu wenigen oder zu vielen Feldern auffüllen oder kürzen",
     [](FormatSettings& s, const OptionValue&) { s.lenient = true; }},
    {"--columns", OptionKind::Text, kColumnExamples, "FELD=SPALTE,...",
     "table: welche Spalte ein Feld hält (name, remark, street, housenumber, postcode, city, lon, lat)",
     [](FormatSettings& s, const OptionValue& v) {
       // The choice is parsed here only to reject a bad one as an OptionError. The text is stored
       // unparsed, and the table reader parses it again in Begin.
       try {
         ParseColumnChoice(v.text);
       } catch (const PoiError& e) {
         throw OptionError{e.what()};
       }
       s.tableColumns = v.text;
     }},
};

}  // namespace

std::span<const FormatOption> TableOptions() { return kTableOptions; }

}  // namespace poi
