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
#include "run/format_choice.h"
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
  // Without -o the last path is the output.
  const std::size_t inputCount = o.output || o.show ? o.paths.size() : o.paths.size() - 1;
  s.inputPath = o.paths[0];
  s.moreInputs.assign(o.paths.begin() + 1, o.paths.begin() + static_cast<std::ptrdiff_t>(inputCount));
  // Each input's name proposes its format, and its content has the last
  // word, unless --from says it for all of them.
  ChooseInputFormat(s, o.from);
  if (!o.show) {
    s.outputPath = o.output ? *o.output : o.paths.back();
    s.outputFormat = OutputFormat(o.to, s.outputPath);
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

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
}

void PrintFailure(std::ostream& err, const ConversionRun& run, const std::exception& e, const RunSettings& settings) {
  err << kProgram << ": " << FailureText(run, e, settings) << '\n';
}

void PrintSummary(std::ostream& err, const ConversionRun& run, bool dedupe, bool interrupted = false) {
  err << kProgram << ": " << SummaryText(run, dedupe, interrupted) << '\n';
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
    PrintFailure(err, run, e, settings);
    return kExitFailed;
  }
  out.flush();
  host.FinishProgress();
  if (!host.ended()) return kExitFailed;  // refused: input and output are one file
  if (progress && !options.show) PrintSummary(err, run, settings.dedupe.has_value());
  return kExitOk;
}

}  // namespace poi
