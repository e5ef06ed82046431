#include "cli/cli_options.h"

#include <optional>
#include <string_view>

#include "formats/osm_tag_filter.h"
#include "poi/errors.h"
#include "poi/text_encoding.h"

namespace poi {
namespace {

constexpr std::string_view kUsage =
    "Aufruf:\n"
    "  poiconv [OPTIONEN] EINGABE AUSGABE     konvertieren\n"
    "  poiconv --show [OPTIONEN] EINGABE      jeden Datensatz anzeigen (Ansehen/Bl\xC3\xA4ttern)\n"
    "\n"
    "Optionen:\n";

constexpr std::string_view kNotes =
    "\n"
    "'-' als EINGABE oder AUSGABE steht f\xC3\xBCr stdin oder stdout und braucht --from bzw. --to.\n"
    "Pfade werden genau so verwendet, wie sie angegeben sind.\n"
    "\n"
    "Exit-Status: 0 fertig, 1 Fehler im Lauf oder Eingabe gleich Ausgabe, 2 falscher Aufruf.\n";

[[noreturn]] void ThrowWrongValue(std::string_view option, std::string_view value, std::string_view allowed) {
  throw UsageError{"ung\xC3\xBCltiger Wert f\xC3\xBCr " + std::string(option) + ": '" + std::string(value) +
                   "' (erlaubt: " + std::string(allowed) + ")"};
}

template <typename T>
struct Choice {
  std::string_view name;
  T value;
};

// The value of a choice by its name; `allowed` lists the names for the
// message.
template <typename T, std::size_t N>
T Choose(std::string_view option, std::string_view value, const Choice<T> (&choices)[N], std::string_view allowed) {
  for (const Choice<T>& c : choices) {
    if (c.name == value) return c.value;
  }
  ThrowWrongValue(option, value, allowed);
}

constexpr Choice<CoordForm> kCoordForms[] = {{"longlat", CoordForm::LongLat}, {"mercator", CoordForm::Mercator}};
constexpr Choice<RegionFilter> kRegions[] = {{"all", RegionFilter::All}, {"germany", RegionFilter::Germany}};
constexpr Choice<char> kSeparators[] = {{";", ';'}, {"/", '/'}};
constexpr Choice<Unmappable> kUnmappable[] = {
    {"error", Unmappable::Error}, {"replace", Unmappable::Replace}, {"translit", Unmappable::Translit}};
constexpr Choice<TextEncoding> kEncodings[] = {{"utf-8", TextEncoding::Utf8}, {"cp1252", TextEncoding::Cp1252}};
constexpr Choice<char> kDelimiters[] = {{";", ';'}, {",", ','}, {"tab", '\t'}};
constexpr Choice<bool> kPrecisions[] = {{"text", false}, {"full", true}};
constexpr Choice<unsigned> kGpxPoints[] = {
    {"wpt", kGpxWaypoints}, {"rtept", kGpxRoutePoints}, {"trkpt", kGpxTrackPoints}};

const FileFormat* ChooseFormat(std::string_view option, std::string_view value, bool forWriting) {
  const FileFormat* f = FormatNamed(value);
  if (f && (forWriting ? f->canWrite() : f->canRead())) return f;
  ThrowWrongValue(option, value, FormatNameList(forWriting));
}

struct Option {
  std::string_view name;
  // A short form, such as "-h"; empty when there is none.
  std::string_view shortName;
  // What the value looks like; empty for an option without one.
  std::string_view value;
  std::string_view help;
  void (*apply)(CliOptions& o, std::string_view option, std::string_view value);
};

constexpr Option kOptions[] = {
    {"--from", "", "FORMAT", "Typ der Eingabe; sonst nach dem Namen von EINGABE",
     [](CliOptions& o, std::string_view n, std::string_view v) { o.from = ChooseFormat(n, v, false); }},
    {"--to", "", "FORMAT", "Typ der Ausgabe; sonst nach dem Namen von AUSGABE",
     [](CliOptions& o, std::string_view n, std::string_view v) { o.to = ChooseFormat(n, v, true); }},
    {"--input-coords", "", "longlat|mercator", "Zahlenformat der Eingabe (Vorgabe: longlat)",
     [](CliOptions& o, std::string_view n, std::string_view v) {
       o.settings.inputCoordForm = Choose(n, v, kCoordForms, "longlat, mercator");
     }},
    {"--output-coords", "", "longlat|mercator", "Zahlenformat der Ausgabe (Vorgabe: longlat)",
     [](CliOptions& o, std::string_view n, std::string_view v) {
       o.settings.outputCoordForm = Choose(n, v, kCoordForms, "longlat, mercator");
     }},
    {"--region", "", "all|germany", "Filter: alle oder nur Deutschland (Vorgabe: all)",
     [](CliOptions& o, std::string_view n, std::string_view v) {
       o.settings.regionFilter = Choose(n, v, kRegions, "all, germany");
     }},
    {"--separator", "", "';'|'/'", "Trennzeichen zwischen Name und Bemerkung in ASC (Vorgabe: ';')",
     [](CliOptions& o, std::string_view n, std::string_view v) {
       o.settings.ascSeparator = Choose(n, v, kSeparators, "';', '/'");
     }},
    {"--unmappable", "", "error|replace|translit",
     "Zeichen ohne Windows-1252-Form: Fehler, '?' oder \xC3\xA4hnlichste Buchstaben (Vorgabe: error)",
     [](CliOptions& o, std::string_view n, std::string_view v) {
       o.settings.unmappable = Choose(n, v, kUnmappable, "error, replace, translit");
     }},
    {"--gpx-points", "", "wpt,rtept,trkpt", "welche GPX-Punkte gelesen werden (Vorgabe: wpt)",
     [](CliOptions& o, std::string_view n, std::string_view v) {
       unsigned points = 0;
       for (std::string_view rest = v;;) {
         const std::size_t comma = rest.find(',');
         points |= Choose(n, rest.substr(0, comma), kGpxPoints, "wpt, rtept, trkpt, durch Kommas getrennt");
         if (comma == std::string_view::npos) break;
         rest.remove_prefix(comma + 1);
       }
       o.settings.gpxPoints = points;
     }},
    {"--osm-tags", "", "TAG=WERT,...",
     "OSM-Objekte mit einem dieser Tags (* jeder Wert, | oder); Vorgabe: alle mit name",
     [](CliOptions& o, std::string_view, std::string_view v) {
       try {
         OsmTagFilter::Parse(v);
       } catch (const PoiError& e) {
         throw UsageError{Cp1252ToUtf8(e.what())};
       }
       o.settings.osmTags = v;
     }},
    {"--osm-areas", "", "", "auch geschlossene OSM-Wege und Multipolygone, als Punkt in der Fl\xC3\xA4" "che",
     [](CliOptions& o, std::string_view, std::string_view) { o.settings.osmAreas = true; }},
    {"--encoding", "", "utf-8|cp1252",
     "Zeichensatz von CSV, ASC und table (Vorgabe: cp1252; table: erkannt, geschrieben utf-8)",
     [](CliOptions& o, std::string_view n, std::string_view v) {
       o.settings.encoding = Choose(n, v, kEncodings, "utf-8, cp1252");
     }},
    {"--delimiter", "", "';'|','|tab", "Trennzeichen von table (Vorgabe: erkannt; geschrieben ';')",
     [](CliOptions& o, std::string_view n, std::string_view v) {
       o.settings.tableDelimiter = Choose(n, v, kDelimiters, "';', ',', tab");
     }},
    {"--precision", "", "text|full",
     "Koordinaten in table: wie die Textform oder mit allen Stellen, bitgenau (Vorgabe: text)",
     [](CliOptions& o, std::string_view n, std::string_view v) {
       o.settings.fullPrecision = Choose(n, v, kPrecisions, "text, full");
     }},
    {"--lenient", "", "", "table: Zeilen mit zu wenigen oder zu vielen Feldern auff\xC3\xBCllen oder k\xC3\xBCrzen",
     [](CliOptions& o, std::string_view, std::string_view) { o.settings.lenient = true; }},
    {"--strict", "", "", "jede Warnung ist ein Fehler (Exit-Status 1)",
     [](CliOptions& o, std::string_view, std::string_view) { o.settings.strictWarnings = true; }},
    {"--show", "", "", "jeden Datensatz anzeigen statt konvertieren",
     [](CliOptions& o, std::string_view, std::string_view) { o.show = true; }},
    {"--progress", "", "", "Fortschritt und Zusammenfassung auf stderr",
     [](CliOptions& o, std::string_view, std::string_view) { o.progress = true; }},
    {"--help", "-h", "", "diese Hilfe", [](CliOptions& o, std::string_view, std::string_view) { o.help = true; }},
    {"--version", "", "", "Version", [](CliOptions& o, std::string_view, std::string_view) { o.version = true; }},
};

const Option* OptionNamed(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name || (!option.shortName.empty() && option.shortName == name)) return &option;
  }
  return nullptr;
}

// A line of the help: the option and its value, then the text in a column
// of its own.
void AppendHelpLine(std::string& help, std::string_view left, std::string_view text) {
  constexpr std::size_t kTextColumn = 35;
  const std::size_t start = help.size();
  help.append("  ").append(left);
  const std::size_t width = help.size() - start;
  help.append(width < kTextColumn ? kTextColumn - width : 1, ' ').append(text).append("\n");
}

}  // namespace

CliOptions ParseOptions(const std::vector<std::string>& args) {
  CliOptions o;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      o.paths.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const Option* option = OptionNamed(name);
    if (option == nullptr) throw UsageError{"unbekannte Option: " + std::string(arg)};
    std::string_view value;
    if (option->value.empty()) {
      if (inlineValue) throw UsageError{"Option " + std::string(name) + " erwartet keinen Wert"};
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      throw UsageError{"Option " + std::string(name) + " erwartet einen Wert"};
    }
    option->apply(o, name, value);
  }
  return o;
}

std::string HelpText() {
  std::string help(kUsage);
  for (const Option& option : kOptions) {
    std::string left(option.shortName);
    if (!left.empty()) left += ", ";
    left += option.name;
    if (!option.value.empty()) left.append(" ").append(option.value);
    AppendHelpLine(help, left, option.help);
  }
  help += "\nFormate (FORMAT):\n";
  for (const FileFormat& f : FileFormats()) {
    std::string left(f.key);
    std::string text = Cp1252ToUtf8(f.description);
    text += " (";
    if (f.typeKey.empty() && f.endings.empty()) {
      text.append("nur mit --from/--to");
    } else if (f.typeKey.empty()) {
      for (std::size_t i = 0; i < f.endings.size(); ++i) text.append(i ? ", *" : "*").append(f.endings[i]);
    } else {
      text.append("*.").append(Cp1252ToUtf8(f.key));
    }
    text.append(f.canRead() && f.canWrite() ? "; lesen und schreiben)" : f.canRead() ? "; nur lesen)" : "; nur schreiben)");
    AppendHelpLine(help, left, text);
  }
  return help.append(kNotes);
}

}  // namespace poi
