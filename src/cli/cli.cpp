#include "cli/cli.h"

#include <optional>
#include <string_view>

#include "cli/cli_host.h"
#include "poi/cp1252.h"
#include "poi/errors.h"
#include "poi/version.h"
#include "run/conversion_run.h"

namespace poi {
namespace {

constexpr std::string_view kProgram = "poiconv";

constexpr std::string_view kHelp =
    "Aufruf:\n"
    "  poiconv [OPTIONEN] EINGABE AUSGABE     konvertieren\n"
    "  poiconv --show [OPTIONEN] EINGABE      jeden Datensatz anzeigen (Ansehen/Bl\xC3\xA4ttern)\n"
    "\n"
    "Optionen:\n"
    "  --from dat|csv|asc               Typ der Eingabe; sonst die letzten drei Zeichen von EINGABE\n"
    "  --to dat|csv|asc                 Typ der Ausgabe; sonst die letzten drei Zeichen von AUSGABE\n"
    "  --input-coords longlat|mercator  Zahlenformat der Eingabe (Vorgabe: longlat)\n"
    "  --output-coords longlat|mercator Zahlenformat der Ausgabe (Vorgabe: longlat)\n"
    "  --region all|germany             Filter: alle oder nur Deutschland (Vorgabe: all)\n"
    "  --separator ';'|'/'              Trennzeichen zwischen Name und Bemerkung in ASC (Vorgabe: ';')\n"
    "  --progress                       Fortschritt und Zusammenfassung auf stderr\n"
    "  -h, --help                       diese Hilfe\n"
    "  --version                        Version\n"
    "\n"
    "'-' als EINGABE oder AUSGABE steht f\xC3\xBCr stdin oder stdout und braucht --from bzw. --to.\n"
    "Pfade werden genau so verwendet, wie sie angegeben sind.\n"
    "\n"
    "Exit-Status: 0 fertig, 1 Fehler im Lauf oder Eingabe gleich Ausgabe, 2 falscher Aufruf.\n";

constexpr std::string_view kVersion = "poiconv " POI_VERSION "\n";

struct UsageError {
  std::string message;
};

struct Options {
  bool show = false;
  bool progress = false;
  bool help = false;
  bool version = false;
  std::optional<FileFormat> from;
  std::optional<FileFormat> to;
  CoordForm inputCoords = CoordForm::LongLat;
  CoordForm outputCoords = CoordForm::LongLat;
  RegionFilter region = RegionFilter::All;
  char separator = ';';
  std::vector<std::string> paths;
};

std::optional<FileFormat> FormatNamed(std::string_view name) {
  std::string upper;
  for (char c : name) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  if (upper == "DAT") return FileFormat::Dat;
  if (upper == "CSV") return FileFormat::Csv;
  if (upper == "ASC") return FileFormat::Asc;
  return std::nullopt;
}

// The type key of a path: its last three characters, any letter case.
std::optional<FileFormat> FormatOfPath(std::string_view path) {
  return FormatNamed(path.size() > 3 ? path.substr(path.size() - 3) : path);
}

FileFormat ParseFormat(std::string_view option, std::string_view value) {
  if (auto f = FormatNamed(value); f && value.size() == 3) return *f;
  throw UsageError{"ung\xC3\xBCltiger Wert f\xC3\xBCr " + std::string(option) + ": '" + std::string(value) +
                   "' (erlaubt: dat, csv, asc)"};
}

CoordForm ParseCoordForm(std::string_view option, std::string_view value) {
  if (value == "longlat") return CoordForm::LongLat;
  if (value == "mercator") return CoordForm::Mercator;
  throw UsageError{"ung\xC3\xBCltiger Wert f\xC3\xBCr " + std::string(option) + ": '" + std::string(value) +
                   "' (erlaubt: longlat, mercator)"};
}

Options ParseArgs(const std::vector<std::string>& args) {
  Options o;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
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
    auto value = [&]() -> std::string_view {
      if (inlineValue) return *inlineValue;
      if (i + 1 >= args.size()) throw UsageError{"Option " + std::string(name) + " erwartet einen Wert"};
      return args[++i];
    };
    auto flag = [&]() {
      if (inlineValue) throw UsageError{"Option " + std::string(name) + " erwartet keinen Wert"};
    };
    if (name == "-h" || name == "--help") {
      flag();
      o.help = true;
    } else if (name == "--version") {
      flag();
      o.version = true;
    } else if (name == "--show") {
      flag();
      o.show = true;
    } else if (name == "--progress") {
      flag();
      o.progress = true;
    } else if (name == "--from") {
      o.from = ParseFormat(name, value());
    } else if (name == "--to") {
      o.to = ParseFormat(name, value());
    } else if (name == "--input-coords") {
      o.inputCoords = ParseCoordForm(name, value());
    } else if (name == "--output-coords") {
      o.outputCoords = ParseCoordForm(name, value());
    } else if (name == "--region") {
      std::string_view v = value();
      if (v == "all") {
        o.region = RegionFilter::All;
      } else if (v == "germany") {
        o.region = RegionFilter::Germany;
      } else {
        throw UsageError{"ung\xC3\xBCltiger Wert f\xC3\xBCr --region: '" + std::string(v) +
                         "' (erlaubt: all, germany)"};
      }
    } else if (name == "--separator") {
      std::string_view v = value();
      if (v != ";" && v != "/") {
        throw UsageError{"ung\xC3\xBCltiger Wert f\xC3\xBCr --separator: '" + std::string(v) +
                         "' (erlaubt: ';', '/')"};
      }
      o.separator = v[0];
    } else {
      throw UsageError{"unbekannte Option: " + std::string(arg)};
    }
  }
  return o;
}

// The type of a path, from the option or from the path's last three
// characters. `wrongName` is the system's message for a wrong type key.
FileFormat ResolveFormat(const std::optional<FileFormat>& given, const std::string& path, std::string_view option,
                         std::string_view wrongName) {
  if (given) return *given;
  if (path == "-") throw UsageError{"'-' braucht " + std::string(option)};
  if (auto f = FormatOfPath(path)) return *f;
  throw UsageError{std::string(wrongName) + path};
}

RunSettings SettingsFrom(const Options& o) {
  RunSettings s;
  s.dashIsStdio = true;
  s.mode = o.show ? RunMode::Browse : RunMode::Convert;
  s.inputPath = o.paths[0];
  s.inputFormat = ResolveFormat(o.from, s.inputPath, "--from", "falscher Inputfilename ");
  if (!o.show) {
    s.outputPath = o.paths[1];
    s.outputFormat = ResolveFormat(o.to, s.outputPath, "--to", "falscher Outputfilename ");
  }
  s.inputCoordForm = o.inputCoords;
  s.outputCoordForm = o.outputCoords;
  s.regionFilter = o.region;
  s.ascSeparator = o.separator;
  return s;
}

void PrintFailure(std::ostream& err, const ConversionRun& run, const std::exception& e) {
  err << kProgram << ": ";
  if (auto io = dynamic_cast<const IoError*>(&e); io && !io->path().empty()) err << io->path() << ": ";
  if (run.failedRecord() > 0) {
    err << "Datensatz " << run.failedRecord();
    if (run.failedLine() > 0) err << ", Zeile " << run.failedLine();
    err << ": ";
  }
  err << Cp1252ToUtf8(e.what()) << '\n';
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  RunSettings settings;
  Options options;
  try {
    options = ParseArgs(args);
    if (options.help) {
      out << kHelp;
      return kExitOk;
    }
    if (options.version) {
      out << kVersion;
      return kExitOk;
    }
    const std::size_t wanted = options.show ? 1 : 2;
    if (options.paths.size() != wanted) {
      throw UsageError{options.show ? "--show erwartet genau eine EINGABE"
                                    : "erwartet werden genau EINGABE und AUSGABE"};
    }
    settings = SettingsFrom(options);
  } catch (const UsageError& e) {
    err << kProgram << ": " << e.message << "\n" << "Hilfe: poiconv --help\n";
    return kExitUsage;
  }

  const bool progress = options.progress || errIsTerminal;
  CliHost host(settings, out, err, progress);
  ConversionRun run(host);
  host.Attach(run);
  try {
    run.Start();
  } catch (const std::exception& e) {
    host.FinishProgress();
    out.flush();
    PrintFailure(err, run, e);
    return kExitFailed;
  }
  out.flush();
  host.FinishProgress();
  if (!host.ended()) return kExitFailed;  // refused: input and output are one file
  if (progress && !options.show) {
    const RunState& s = run.state();
    err << kProgram << ": " << s.RecordCount << " Datens\xC3\xA4tze gelesen, " << s.DeletedCount << " gefiltert, "
        << (std::int64_t{s.RecordCount} - s.DeletedCount) << " geschrieben\n";
  }
  return kExitOk;
}

}  // namespace poi
