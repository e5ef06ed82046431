#include "cli/cli.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <string_view>

#include "cli/cli_host.h"
#include "cli/cli_options.h"
#include "formats/format_table.h"
#include "poi/errors.h"
#include "poi/interrupt.h"
#include "poi/text_encoding.h"
#include "poi/version.h"
#include "run/conversion_run.h"

namespace poi {
namespace {

constexpr std::string_view kProgram = "poiconv";
constexpr std::string_view kVersion = "poiconv " POI_VERSION "\n";

// The type of a path, from the option or from the path itself.
// `wrongName` is the system's message for a wrong type key.
const FileFormat* ResolveFormat(const FileFormat* given, const std::string& path, std::string_view option,
                                bool forWriting, std::string_view wrongName) {
  if (given) return given;
  if (path == "-") throw UsageError{"'-' braucht " + std::string(option)};
  const FileFormat* f = FormatOfPath(path);
  if (f && (forWriting ? f->canWrite() : f->canRead())) return f;
  throw UsageError{std::string(wrongName) + path};
}

RunSettings SettingsFrom(const CliOptions& o) {
  RunSettings s = o.settings;
  s.dashIsStdio = true;
  s.mode = o.show ? RunMode::Browse : RunMode::Convert;
  // Without -o the last path is the output.
  const std::size_t inputCount = o.output || o.show ? o.paths.size() : o.paths.size() - 1;
  s.inputPath = o.paths[0];
  s.moreInputs.assign(o.paths.begin() + 1, o.paths.begin() + static_cast<std::ptrdiff_t>(inputCount));
  // Each input's name proposes its format, and its content has the last
  // word, unless --from says it for all of them.
  if (o.from != nullptr) {
    s.inputFormat = o.from;
  } else {
    const FileFormat* f = s.inputPath == "-" ? nullptr : FormatOfPath(s.inputPath);
    s.inputFormat = f != nullptr && f->canRead() ? f : nullptr;
    s.identifyInput = true;
  }
  if (!o.show) {
    s.outputPath = o.output ? *o.output : o.paths.back();
    s.outputFormat = ResolveFormat(o.to, s.outputPath, "--to", true, "falscher Outputfilename ");
  }
  return s;
}

// Checks the number of paths against the call's form. Throws UsageError.
void CheckPaths(const CliOptions& o) {
  if (o.show) {
    if (o.paths.size() != 1 || o.output) throw UsageError{"--show erwartet genau eine EINGABE"};
    return;
  }
  if (o.output) {
    if (o.paths.empty()) throw UsageError{"-o AUSGABE braucht mindestens eine EINGABE"};
  } else if (o.paths.size() > 2) {
    // poiconv *.gpx must never overwrite the last file that matched.
    throw UsageError{"mehrere EINGABEn brauchen -o AUSGABE"};
  } else if (o.paths.size() != 2) {
    throw UsageError{"erwartet werden genau EINGABE und AUSGABE"};
  }
  std::size_t stdinCount = 0;
  for (std::size_t i = 0; i < o.paths.size(); ++i) {
    const bool isInput = o.output || i + 1 < o.paths.size();
    if (isInput && o.paths[i] == "-") ++stdinCount;
  }
  if (stdinCount > 1) throw UsageError{"'-' (stdin) kann nur eine EINGABE sein"};
}

std::string ShownPath(const std::string& path) { return path == "-" ? std::string("stdin") : path; }

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
}

void PrintFailure(std::ostream& err, const ConversionRun& run, const std::exception& e) {
  err << kProgram << ": ";
  const auto* io = dynamic_cast<const IoError*>(&e);
  if (io && !io->path().empty()) {
    err << io->path() << ": ";
  } else if (run.inputs().size() > 1 && run.failedRecord() > 0) {
    // With several inputs the record's number is its input's.
    err << ShownPath(run.currentInput()) << ": ";
  }
  if (run.failedRecord() > 0) {
    err << "Datensatz " << run.failedRecord();
    // A character's own line, where a record spans lines.
    auto enc = dynamic_cast<const EncodingError*>(&e);
    const std::uint64_t line = enc && enc->line() > 0 ? enc->line() : run.failedLine();
    if (line > 0) err << ", Zeile " << line;
    if (enc && enc->column() > 0) err << ", Spalte " << enc->column();
    err << ": ";
  }
  if (auto warning = dynamic_cast<const WarningError*>(&e)) {
    err << WarningText(warning->kind(), e.what(), run.currentInput()) << '\n';
    return;
  }
  err << e.what() << '\n';
}

void PrintSummary(std::ostream& err, const ConversionRun& run, bool dedupe, bool interrupted = false) {
  const RunState& s = run.state();
  err << kProgram << ": " << s.RecordCount << " Datens\xC3\xA4tze gelesen";
  if (run.inputs().size() > 1) {
    err << " (";
    for (std::size_t i = 0; i < run.inputs().size(); ++i) {
      err << (i > 0 ? ", " : "") << ShownPath(run.inputs()[i]) << ' ' << run.recordsPerInput()[i];
    }
    err << ')';
  }
  err << ", " << s.DeletedCount << " gefiltert";
  if (dedupe) err << ", " << run.duplicates() << " doppelt";
  err << ", " << (std::int64_t{s.RecordCount} - s.DeletedCount - run.duplicates()) << " geschrieben";
  const RunNotes& notes = run.notes();
  if (notes.skipped() > 0) err << ", " << notes.skipped() << " \xC3\xBC" "bersprungen";
  if (notes.replaced() > 0) err << ", " << notes.replaced() << " Zeichen ersetzt";
  if (notes.droppedProperties() > 0) err << ", " << notes.droppedProperties() << " Eigenschaften ausgelassen";
  if (notes.warnings() > 0) err << ", " << notes.warnings() << (notes.warnings() == 1 ? " Warnung" : " Warnungen");
  if (interrupted) err << ", abgebrochen";
  err << '\n';
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  RunSettings settings;
  CliOptions options;
  try {
    options = ParseOptions(args);
    if (options.help) {
      out << HelpText();
      return kExitOk;
    }
    if (options.version) {
      out << kVersion;
      return kExitOk;
    }
    CheckPaths(options);
    settings = SettingsFrom(options);
  } catch (const UsageError& e) {
    err << kProgram << ": " << e.message << "\n" << "Hilfe: poiconv --help\n";
    return kExitUsage;
  }

  // A folder is no file to read: say so, rather than what the system says.
  for (std::size_t i = 0; i <= settings.moreInputs.size(); ++i) {
    const std::string& input = i == 0 ? settings.inputPath : settings.moreInputs[i - 1];
    if (input != "-" && IsFolder(input)) {
      err << kProgram << ": " << input << " ist ein Ordner\n";
      return kExitFailed;
    }
  }

  const bool progress = options.progress || errIsTerminal;
  CliHost host(settings, out, err, progress);
  ConversionRun run(host);
  host.Attach(run);
  run.SetWarningSink(&host);
  ClearInterrupt();
  try {
    run.Start();
  } catch (const InterruptedError&) {
    // What was written before is a complete file; the summary says how far
    // the run got.
    host.FinishProgress();
    out.flush();
    PrintSummary(err, run, settings.dedupe.has_value(), true);
    return kExitInterrupted;
  } catch (const std::exception& e) {
    host.FinishProgress();
    out.flush();
    PrintFailure(err, run, e);
    return kExitFailed;
  }
  out.flush();
  host.FinishProgress();
  if (!host.ended()) return kExitFailed;  // refused: input and output are one file
  if (progress && !options.show) PrintSummary(err, run, settings.dedupe.has_value());
  return kExitOk;
}

}  // namespace poi
