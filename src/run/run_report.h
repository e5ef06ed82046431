#pragma once
// What a front end says about a run, in the same words in every front end:
// a failure with its file, record and line, the summary line, each warning
// with its place. How the formats of a run are chosen is in
// run/format_choice.h.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "formats/run_notes.h"
#include "run/conversion_run.h"
#include "run/run_settings.h"

namespace poi {

// The text of a warning, UTF-8: the core's text, or for an input that
// looks like UTF-8 the file's name with the hint.
std::string WarningText(Warning kind, std::string_view text, const std::string& inputPath);

// An input's path as it is shown: "stdin" for "-".
std::string ShownInput(const std::string& path);

// A warning as it is shown: its text and where the run stood.
struct WarningReport {
  // A hint rather than a warning: nothing is lost (an input that looks like
  // UTF-8).
  bool hint = false;
  // The input that the record belongs to, where the run has several and
  // the warning is about a record (its number counts within its input);
  // empty otherwise.
  std::string input;
  // The record being handled, 0 for a warning about the whole run.
  std::int64_t record = 0;
  // The reader's line, 0 where the format has none or the warning is about
  // the whole run.
  std::uint64_t line = 0;
  std::string text;
};
// `run` is the run that warns, asked where it stands and which input it
// reads; null for none, and then `inputPath` is the input.
WarningReport ReportOfWarning(const ConversionRun* run, Warning kind, std::string_view text,
                              const std::string& inputPath);

// A failure as poiconv prints it after its name, UTF-8: the file where the
// system named one, else with several inputs the input of a failed record,
// then the record, the line and column where known, and the message
// ("b.gpx: Datensatz 2, Zeile 2: 'x' ist kein gültiger Gleitkommawert").
// `settings` names the input where the run never began.
std::string FailureText(const ConversionRun& run, const std::exception& error, const RunSettings& settings);

// The summary line: records read (with several inputs each one's count),
// filtered, duplicates where `dedupe` (--dedupe was given), written, and
// what was skipped, replaced, dropped and warned about; "abgebrochen" at
// the end of a run that was asked to end early.
std::string SummaryText(const ConversionRun& run, bool dedupe, bool interrupted);

}  // namespace poi
