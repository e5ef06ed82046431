/*
 * Prints a poiconv run's output: CliHost takes the run's callbacks and writes browse-mode records
 * to out_, and progress, notes, warnings and messages to err_. Attach hands it the run; until then
 * record numbers show as 0 and no progress is printed. The progress line begins with a carriage
 * return and ends without a newline, so each message path first calls FinishProgress to end that
 * line before writing its own.
 */
#include "cli/cli_host.h"

#include <string>

#include "poi/text_encoding.h"

namespace poi {
namespace {

// Reading the clock only every 4096th call keeps the per-record cost of progress to a counter
// increment.
constexpr std::uint32_t kRecordsPerClockCheck = 4096;
constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// A panel label with either a text field or a coordinate, chosen by isText; the other member is a
// filler and is ignored.
struct ShownField {
  const char* label;
  bool isText;
  TextField text;
  Coord coord;
};

// The record panel's labels; the panel shows the fields without a label
// beneath their labelled neighbours.
constexpr ShownField kFields[] = {
    {"Zeile", true, TextField::Line, Coord::X},
    {"Trava Header", true, TextField::Header, Coord::X},
    {"Name", true, TextField::Name, Coord::X},
    {"Bemerkung", true, TextField::Remark, Coord::X},
    {"Hausnummer", true, TextField::HouseNumber, Coord::X},
    {"Strasse", true, TextField::Street, Coord::X},
    {"Stadt", true, TextField::City, Coord::X},
    {"Feld 7", true, TextField::Extra7, Coord::X},
    {"Postleitzahl", true, TextField::PostCode, Coord::X},
    {"Feld 9", true, TextField::Extra9, Coord::X},
    {"Lat./E", false, TextField::Line, Coord::X},
    {"Long./N", false, TextField::Line, Coord::Y},
    {"X2", false, TextField::Line, Coord::X2},
    {"Y2", false, TextField::Line, Coord::Y2},
};

bool Shown(const ShownField& f, const FileFormat& input) {
  return f.isText ? input.shownFields.Has(f.text) : input.shownFields.Has(f.coord);
}

}  // namespace

CliHost::CliHost(RunSettings settings, std::ostream& out, std::ostream& err, bool progress)
    : settings_(std::move(settings)), out_(out), err_(err), progress_(progress) {}

void CliHost::ShowRecord(const PoiRecord& record) {
  if (settings_.mode != RunMode::Browse) return;
  // Numbered from 1 as the run's count plus one; 0 when no run is attached.
  out_ << "Datensatz " << (run_ ? run_->state().RecordCount + std::int64_t{1} : 0) << '\n';
  for (const ShownField& f : kFields) {
    if (!Shown(f, *settings_.inputFormat)) continue;
    std::string value = f.isText ? record.text(f.text) : record.CoordText(f.coord);
    // Pads each label to 12 characters so the values line up: "Name" gets 8 spaces after its
    // colon.
    out_ << "  " << f.label << ": " << std::string(12 - std::string(f.label).size(), ' ') << value << '\n';
  }
  for (std::size_t i = 0; i < record.propertyCount(); ++i) {
    const Property p = record.property(i);
    out_ << "  " << (i == 0 ? "Eigenschaften:" : "              ") << ' ' << p.key << " = " << p.value << '\n';
  }
  out_ << '\n';
}

void CliHost::ProcessMessages() {
  if (!progress_ || ++sinceClockCheck_ < kRecordsPerClockCheck) return;
  sinceClockCheck_ = 0;
  auto now = std::chrono::steady_clock::now();
  // lastProgress_ starts at the clock's epoch, so the first check after 4096 records already
  // prints.
  if (now - lastProgress_ < kProgressInterval || run_ == nullptr) return;
  lastProgress_ = now;
  err_ << "\r" << run_->state().RecordCount << " Datensätze" << std::flush;
  progressShown_ = true;
}

void CliHost::WaitForMessages() {
  if (run_) run_->Next();
}

void CliHost::ShowMessage(std::string_view text) {
  FinishProgress();
  err_ << "poiconv: " << text << '\n';
}

void CliHost::Note(std::string_view text) {
  FinishProgress();
  err_ << "poiconv: Hinweis: " << text << '\n';
}

void CliHost::FirstWarning(Warning kind, std::string_view text) {
  FinishProgress();
  const WarningReport report = ReportOfWarning(run_, kind, text, settings_.inputPath);
  err_ << "poiconv: " << (report.hint ? "Hinweis: " : "Warnung: ");
  if (!report.input.empty()) err_ << report.input << ": ";
  if (report.record > 0) err_ << "Datensatz " << report.record << (report.line > 0 ? ", " : ": ");
  if (report.line > 0) err_ << "Zeile " << report.line << ": ";
  err_ << report.text << '\n';
}

void CliHost::FinishProgress() {
  if (progressShown_) err_ << '\n';
  progressShown_ = false;
}

}  // namespace poi
