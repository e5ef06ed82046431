/*
 * Builds the words a front end shows about a run: warning texts, warnings with their position,
 * failure messages and the summary line. Each asks the ConversionRun which input it reads, falling
 * back to the settings' path before the run has inputs, and shows "-" as stdin. Warnings about the
 * whole run carry no record or line; the others take the run's current record and the reader's
 * line.
 */
#include "run/run_report.h"

#include "poi/errors.h"

namespace poi {

std::string WarningText(Warning kind, std::string_view text, const std::string& inputPath) {
  const std::string input = inputPath == "-" ? std::string("stdin") : inputPath;
  if (kind == Warning::EmptyInput) return input + " " + std::string(text);
  if (kind == Warning::UntakenObjects) return input + ": " + std::string(text);
  // Other kinds keep the core's text; only LooksLikeUtf8 gets the fixed hint with the input's
  // name.
  if (kind != Warning::LooksLikeUtf8) return std::string(text);
  return input + " sieht nach UTF-8 aus; --encoding utf-8?";
}

std::string ShownInput(const std::string& path) { return path == "-" ? std::string("stdin") : path; }

namespace {

// The input the run reads now, or `inputPath` where it has not begun.
const std::string& InputOf(const ConversionRun* run, const std::string& inputPath) {
  // Before the run has begun its inputs list is empty, and currentInput would throw from
  // inputs_.at, so the given path stands in.
  return run != nullptr && !run->inputs().empty() ? run->currentInput() : inputPath;
}

}  // namespace

WarningReport ReportOfWarning(const ConversionRun* run, Warning kind, std::string_view text,
                              const std::string& inputPath) {
  WarningReport report;
  const std::string& input = InputOf(run, inputPath);
  report.text = WarningText(kind, text, input);
  // A hint carries no position: nothing is lost, and it concerns the whole input.
  if (kind == Warning::LooksLikeUtf8) {
    report.hint = true;
    return report;
  }
  // These are about the whole run, not about where it stands.
  const bool ofTheRun =
      kind == Warning::EmptyInput || kind == Warning::UntakenObjects || kind == Warning::DroppedProperties;
  // Without a run there is no position, so record and line stay 0.
  if (run != nullptr && !ofTheRun) {
    report.record = run->currentRecord();
    report.line = run->currentLine();
    // With several inputs the record's number is its input's.
    if (report.record > 0 && run->inputs().size() > 1) report.input = ShownInput(input);
  }
  return report;
}

std::string FailureText(const ConversionRun& run, const std::exception& error, const RunSettings& settings) {
  std::string text;
  const std::string& input = InputOf(&run, settings.inputPath);
  // A file named by an IoError takes precedence over the input's name as the prefix, e.g. "b.gpx:
  // ".
  if (auto io = dynamic_cast<const IoError*>(&error); io && !io->path().empty()) {
    text.append(io->path()).append(": ");
  } else if (run.inputs().size() > 1 && run.failedRecord() > 0) {
    // With several inputs the record's number is its input's.
    text.append(ShownInput(input)).append(": ");
  }
  if (run.failedRecord() > 0) {
    text.append("Datensatz ").append(std::to_string(run.failedRecord()));
    // A character's own line, where a record spans lines.
    auto enc = dynamic_cast<const EncodingError*>(&error);
    const std::uint64_t line = enc && enc->line() > 0 ? enc->line() : run.failedLine();
    if (line > 0) text.append(", Zeile ").append(std::to_string(line));
    if (enc && enc->column() > 0) text.append(", Spalte ").append(std::to_string(enc->column()));
    text.append(": ");
  }
  // A WarningError is worded as WarningText words its kind, with the input's name where the kind
  // takes one.
  if (auto warning = dynamic_cast<const WarningError*>(&error)) {
    return text.append(WarningText(warning->kind(), error.what(), input));
  }
  return text.append(error.what());
}

std::string SummaryText(const ConversionRun& run, bool dedupe, bool interrupted) {
  const RunState& s = run.state();
  std::string text = std::to_string(s.RecordCount) + " Datensätze gelesen";
  // Per-input counts appear only with more than one input; recordsPerInput is indexed alongside
  // inputs.
  if (run.inputs().size() > 1) {
    text.append(" (");
    for (std::size_t i = 0; i < run.inputs().size(); ++i) {
      if (i > 0) text.append(", ");
      text.append(ShownInput(run.inputs()[i])).append(" ").append(std::to_string(run.recordsPerInput()[i]));
    }
    text.append(")");
  }
  text.append(", ").append(std::to_string(s.DeletedCount)).append(" gefiltert");
  if (dedupe) text.append(", ").append(std::to_string(run.duplicates())).append(" doppelt");
  // Written is read minus filtered minus duplicates; e.g. 100 read, 7 filtered, 3 doppelt gives 90
  // geschrieben.
  const std::int64_t written = std::int64_t{s.RecordCount} - s.DeletedCount - run.duplicates();
  text.append(", ").append(std::to_string(written)).append(" geschrieben");
  const RunNotes& notes = run.notes();
  if (notes.skipped() > 0) text.append(", ").append(std::to_string(notes.skipped())).append(" übersprungen");
  if (notes.replaced() > 0) text.append(", ").append(std::to_string(notes.replaced())).append(" Zeichen ersetzt");
  if (notes.droppedProperties() > 0) {
    text.append(", ").append(std::to_string(notes.droppedProperties())).append(" Eigenschaften ausgelassen");
  }
  if (notes.warnings() > 0) {
    // Singular "Warnung" for exactly one warning, "Warnungen" otherwise.
    text.append(", ").append(std::to_string(notes.warnings())).append(notes.warnings() == 1 ? " Warnung" : " Warnungen");
  }
  if (interrupted) text.append(", abgebrochen");
  return text;
}

}  // namespace poi
