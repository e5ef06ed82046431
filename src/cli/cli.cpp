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
  s.inputPath = o.paths[0];
  // The input's name proposes its format, and its content has the last
  // word, unless --from says it.
  if (o.from != nullptr) {
    s.inputFormat = o.from;
  } else {
    const FileFormat* f = s.inputPath == "-" ? nullptr : FormatOfPath(s.inputPath);
    s.inputFormat = f != nullptr && f->canRead() ? f : nullptr;
    s.identifyInput = true;
  }
  if (!o.show) {
    s.outputPath = o.paths[1];
    s.outputFormat = ResolveFormat(o.to, s.outputPath, "--to", true, "falscher Outputfilename ");
  }
  return s;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
}

void PrintFailure(std::ostream& err, const ConversionRun& run, const std::exception& e, const RunSettings& settings) {
  err << kProgram << ": ";
  if (auto io = dynamic_cast<const IoError*>(&e); io && !io->path().empty()) err << io->path() << ": ";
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
    err << WarningText(warning->kind(), e.what(), settings.inputPath) << '\n';
    return;
  }
  err << e.what() << '\n';
}

void PrintSummary(std::ostream& err, const ConversionRun& run, bool interrupted = false) {
  const RunState& s = run.state();
  err << kProgram << ": " << s.RecordCount << " Datens\xC3\xA4tze gelesen, " << s.DeletedCount << " gefiltert, "
      << (std::int64_t{s.RecordCount} - s.DeletedCount) << " geschrieben";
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

  // A folder is no file to read: say so, rather than what the system says.
  if (settings.inputPath != "-" && IsFolder(settings.inputPath)) {
    err << kProgram << ": " << settings.inputPath << " ist ein Ordner\n";
    return kExitFailed;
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
    PrintSummary(err, run, true);
    return kExitInterrupted;
  } catch (const std::exception& e) {
    host.FinishProgress();
    out.flush();
    PrintFailure(err, run, e, settings);
    return kExitFailed;
  }
  out.flush();
  host.FinishProgress();
  if (!host.ended()) return kExitFailed;  // refused: input and output are one file
  if (progress && !options.show) PrintSummary(err, run);
  return kExitOk;
}

}  // namespace poi
