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
#include "run/run_report.h"

namespace poi {
namespace {

constexpr std::string_view kProgram = "poiconv";
constexpr std::string_view kVersion = "poiconv " POI_VERSION "\n";

// The output's type, from --to or from its name.
const FileFormat* OutputFormat(const FileFormat* given, const std::string& path) {
  if (given) return given;
  if (path == "-") throw UsageError{"'-' braucht --to"};
  if (const FileFormat* f = WritableFormatOfPath(path)) return f;
  throw UsageError{"falscher Outputfilename " + path};
}

RunSettings SettingsFrom(const CliOptions& o) {
  RunSettings s = o.settings;
  s.dashIsStdio = true;
  s.mode = o.show ? RunMode::Browse : RunMode::Convert;
  s.inputPath = o.paths[0];
  // The input's name proposes its format, and its content has the last
  // word, unless --from says it.
  ChooseInputFormat(s, o.from);
  if (!o.show) {
    s.outputPath = o.paths[1];
    s.outputFormat = OutputFormat(o.to, s.outputPath);
  }
  return s;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
}

void PrintFailure(std::ostream& err, const ConversionRun& run, const std::exception& e, const RunSettings& settings) {
  err << kProgram << ": " << FailureText(run, e, settings) << '\n';
}

void PrintSummary(std::ostream& err, const ConversionRun& run, bool interrupted = false) {
  err << kProgram << ": " << SummaryText(run, interrupted) << '\n';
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
