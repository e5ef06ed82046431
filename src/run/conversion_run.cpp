#include "run/conversion_run.h"

#include <cmath>
#include <optional>
#include <string>

#include "formats/parse/exact_number.h"
#include "geo/extended_precision.h"
#include "geo/projection.h"
#include "geo/region_filter.h"
#include "poi/ascii_case.h"
#include "poi/checked_count.h"
#include "poi/errors.h"
#include "poi/interrupt.h"
#include "run/same_file.h"

namespace poi {
namespace {

constexpr int kProgressStep = 2;
constexpr int kProgressFull = 100;

// A JSON null says that a value is absent: where the output has no null,
// the property is left out rather than written as the text "null".
void DropNulls(PoiRecord& record) {
  for (std::size_t i = record.propertyCount(); i-- > 0;) {
    if (record.property(i).IsNull()) record.RemoveProperty(i);
  }
}

}  // namespace

void ConversionRun::Start() {
  UseExtendedPrecision();
  const RunSettings& settings = host_.Settings();
  inputs_.assign(1, settings.inputPath);
  inputs_.insert(inputs_.end(), settings.moreInputs.begin(), settings.moreInputs.end());
  if (settings.mode == RunMode::Convert) {
    // No output may overwrite an input, and the dropped records go to a
    // file of their own.
    for (const std::string& input : inputs_) {
      if (SameFile(input, settings.outputPath, settings.dashIsStdio) ||
          (!settings.droppedPath.empty() && SameFile(input, settings.droppedPath, settings.dashIsStdio))) {
        host_.ShowMessage(kSameFileMessage);
        return;
      }
    }
    if (!settings.droppedPath.empty() && SameFile(settings.outputPath, settings.droppedPath, settings.dashIsStdio)) {
      host_.ShowMessage(kSameFileMessage);
      return;
    }
  }

  mode_ = settings.mode;
  outputFormat_ = settings.outputFormat;
  failedRecord_ = 0;
  failedLine_ = 0;
  inputIndex_ = 0;
  recordsPerInput_.assign(inputs_.size(), 0);
  recordsBefore_ = 0;
  duplicates_ = 0;
  notes_.Reset();
  notes_.SetStrict(settings.strictWarnings);
  state_.NextFlag = false;
  state_.StopFlag = false;
  inProgress_ = true;
  host_.RunStarted(mode_);
  progress_ = 0;
  host_.ShowProgress(progress_);
  try {
    state_.RecordCount = 0;
    state_.DeletedCount = 0;
    OpenInput(settings);
    if (mode_ == RunMode::Convert) OpenOutputs(settings);
    if (reader_) reader_->Begin();
    for (;;) {
      Loop();
      ReportInputEnd();
      if (state_.StopFlag || inputIndex_ + 1 == inputs_.size()) break;
      CloseInput();
      recordsBefore_ = state_.RecordCount;
      ++inputIndex_;
      OpenInput(host_.Settings());
      if (reader_) reader_->Begin();
    }
    if (lists_ && lists_->sorting()) WriteSorted(host_.Settings());
    notes_.ReportDroppedProperties();
    CloseFiles();
  } catch (...) {
    if (inStep_) {
      failedRecord_ = currentRecord();
      failedLine_ = currentLine();
    }
    inStep_ = false;
    // What was dropped before the failure is said as well; a warning that
    // throws now (--strict) cannot, since under --strict nothing was
    // dropped.
    notes_.ReportDroppedProperties();
    ReleaseFiles();
    inProgress_ = false;
    throw;
  }
  progress_ = kProgressFull;
  host_.ShowProgress(progress_);
  inProgress_ = false;
  host_.RunEnded();
}

void ConversionRun::OpenInput(const RunSettings& settings) {
  const std::string& path = inputs_[inputIndex_];
  if (settings.dashIsStdio && path == "-") {
    input_.OpenStdin();
  } else {
    input_.Open(path);
  }
  inputFormat_ = settings.identifyInput ? IdentifiedFormat(settings) : settings.inputFormat;
  // An empty file is no error of any format: it holds no POI.
  inputEmpty_ = input_.AtEnd();
  if (inputEmpty_) {
    WarnNoRecords();
  } else {
    reader_ = inputFormat_->makeReader(input_, settings, notes_);
  }
}

void ConversionRun::WarnNoRecords() {
  notes_.Warn(Warning::EmptyInput, [] { return std::string("enthält keine POIs"); });
}

void ConversionRun::ReportInputEnd() {
  // Only an input read to its end can tell what it did not give. A
  // document of the map formats or a table without a single POI is said as
  // an empty file is; the classic formats keep their own rules for the
  // lines they pass over.
  if (!reader_ || state_.StopFlag) return;
  notes_.ReportUntaken();
  if (recordsPerInput_[inputIndex_] == 0 && inputFormat_->typeKey.empty()) WarnNoRecords();
}

void ConversionRun::CloseInput() {
  if (reader_) reader_->End();
  reader_.reset();
  input_.Close();
}

void ConversionRun::OpenOutputs(const RunSettings& settings) {
  if (settings.dashIsStdio && settings.outputPath == "-") {
    output_.UseStdout();
  } else {
    output_.Create(settings.outputPath);
  }
  writer_ = outputFormat_->makeWriter(output_, settings, notes_);
  if (!settings.droppedPath.empty()) {
    droppedOutput_.Create(settings.droppedPath);
    droppedWriter_ = settings.droppedFormat->makeWriter(droppedOutput_, settings, notes_);
  }
  lists_ = std::make_unique<ListStages>(settings);
  // The output's beginning before the input's: when the input fails at its
  // start, the output is still a whole, empty document.
  writer_->Begin(settings);
  if (droppedWriter_) droppedWriter_->Begin(settings);
}

const FileFormat* ConversionRun::IdentifiedFormat(const RunSettings& settings) {
  // The first input's name was read by the front end; each further one
  // proposes its own format.
  const std::string& path = inputs_[inputIndex_];
  const FileFormat* byName = settings.inputFormat;
  if (inputIndex_ > 0) {
    byName = path == "-" ? nullptr : FormatOfPath(path);
    if (byName != nullptr && !byName->canRead()) byName = nullptr;
  }
  const std::string_view head = input_.Peek(kIdentifyBytes);
  if (head.empty()) return byName;
  const FileFormat* byContent = FormatOfContent(head);
  if (byName == nullptr) {
    if (byContent != nullptr) return byContent;
    std::string tried;
    for (const FileFormat& f : FileFormats()) {
      if (f.identify != nullptr) tried.append(tried.empty() ? "" : ", ").append(f.key);
    }
    throw PoiError("Das Format der Eingabe ist nicht zu erkennen (geprüft: " + tried + ")");
  }
  // The name is the user's word; only content that is plainly another
  // format's overrules it: GPX in a .kml, text in a .dat, a table with its
  // header row in a .csv. Content that may be a format's is enough where
  // the name carries one of that format's usual endings: a header row
  // without positions in a .csv.
  if (byContent == nullptr || byContent == byName || byName->identify == nullptr ||
      byName->identify(head) != Identified::No) {
    return byName;
  }
  const Identified sure = byContent->identify(head);
  bool usual = false;
  for (std::string_view ending : byContent->usualEndings) usual = usual || EndsWithFoldingAscii(path, ending);
  if (sure != Identified::Yes && !(sure == Identified::Maybe && usual)) return byName;
  host_.Note(std::string(path == "-" ? "stdin" : path) + " enthält " + std::string(byContent->title) +
             "; gelesen als " + std::string(byContent->title));
  return byContent;
}

void ConversionRun::Loop() {
  // An empty input holds no record at all.
  if (inputEmpty_ || reader_->AtEnd()) return;
  for (;;) {
    inStep_ = true;
    if (!Step()) break;
    inStep_ = false;
    const bool ended = reader_->AtEnd();
    progress_ += kProgressStep;
    if (progress_ == kProgressFull) progress_ = 0;
    host_.ShowProgress(progress_);
    if (ended || state_.StopFlag) break;
  }
  inStep_ = false;
}

bool ConversionRun::Step() {
  // Between two records: the one before is written whole.
  if (InterruptRequested()) throw InterruptedError();
  record_.Clear();
  const RunSettings* settings = &host_.Settings();
  if (!reader_->Read(record_, *settings)) return false;
  host_.ShowRecord(record_);
  host_.ProcessMessages();

  // Messages may have changed the settings: read them again.
  settings = &host_.Settings();
  if (settings->inputCoordForm == CoordForm::LongLat) CheckDegrees();
  // The lists' stages test the position in degrees, as read.
  double lon = record_.x();
  double lat = record_.y();
  if (lists_ && lists_->needsDegrees() && settings->inputCoordForm == CoordForm::Mercator) {
    degrees_.SetCoord(Coord::X, lon);
    degrees_.SetCoord(Coord::Y, lat);
    MercatorToLongLat(degrees_);
    lon = degrees_.x();
    lat = degrees_.y();
  }
  if (settings->inputCoordForm == CoordForm::LongLat && settings->outputCoordForm == CoordForm::Mercator) {
    LongLatToMercator(record_);
  } else if (settings->inputCoordForm == CoordForm::Mercator &&
             settings->outputCoordForm == CoordForm::LongLat) {
    MercatorToLongLat(record_);
  }

  if (mode_ == RunMode::Convert) {
    if (PassesRegionFilter(record_.x(), record_.y(), settings->regionFilter)) {
      Pass(*settings, lon, lat);
    } else {
      Drop(*settings, kRegionReason);
    }
  } else {
    // The browse wait. Messages are processed before the first test, so a
    // "Weiter" clicked while the record was being read ends it at once.
    host_.ProcessMessages();
    while (!state_.NextFlag) host_.WaitForMessages();
    state_.NextFlag = false;
  }

  IncrementChecked(state_.RecordCount);
  ++recordsPerInput_[inputIndex_];
  host_.ShowCounters(state_);
  return true;
}

void ConversionRun::Pass(const RunSettings& settings, double lon, double lat) {
  if (std::optional<std::string> reason = lists_->FilterReason(record_, lon, lat)) {
    Drop(settings, *reason);
    return;
  }
  if (lists_->IsDuplicate(record_, lon, lat)) {
    ++duplicates_;
    if (droppedWriter_) {
      if (!settings.droppedFormat->holdsNull) DropNulls(record_);
      record_.AddProperty(kReasonKey, kDedupeReason);
      droppedWriter_->Write(record_, settings);
    }
    return;
  }
  if (!outputFormat_->holdsNull) DropNulls(record_);
  // Counted first: under --strict the record is not written at all.
  if (!outputFormat_->holdsProperties) {
    notes_.DropProperties(record_, outputFormat_->typeKey.empty() ? outputFormat_->key : outputFormat_->typeKey);
  }
  if (lists_->sorting()) {
    lists_->sorter().Add(record_, lon, lat);
  } else {
    writer_->Write(record_, settings);
  }
}

void ConversionRun::Drop(const RunSettings& settings, std::string_view reason) {
  IncrementChecked(state_.DeletedCount);
  if (!droppedWriter_) return;
  if (!settings.droppedFormat->holdsNull) DropNulls(record_);
  record_.AddProperty(kReasonKey, reason);
  droppedWriter_->Write(record_, settings);
}

void ConversionRun::WriteSorted(const RunSettings& settings) {
  RecordSorter& sorter = lists_->sorter();
  while (sorter.Next(record_)) writer_->Write(record_, settings);
}

void ConversionRun::CheckDegrees() {
  // NaN compares false: it is no position, but no sign of metres either.
  if (!(std::fabs(record_.x()) > 180 || std::fabs(record_.y()) > 90)) return;
  notes_.Warn(Warning::DegreesOutOfRange, [this] {
    // Metres as the user wrote them, not in an exponent form.
    auto append = [](std::string& text, double v) {
      if (std::fabs(v) < 1e15) {
        AppendExactDecimal(text, v);
      } else {
        AppendExactNumber(text, v);
      }
    };
    std::string text = "Länge/Breite ";
    append(text, record_.x());
    text += '/';
    append(text, record_.y());
    text.append(" liegt nicht in ±180°/±90°");
    // Only where the numbers can be metres of our Mercator.
    if (FitsMercator(record_.x(), record_.y())) text.append(". Ist die Eingabe in Mercator? Dann --input-coords mercator");
    return text;
  });
}

void ConversionRun::CloseFiles() {
  CloseInput();
  if (writer_) writer_->End(host_.Settings());
  if (droppedWriter_) droppedWriter_->End(host_.Settings());
  writer_.reset();
  droppedWriter_.reset();
  lists_.reset();
  if (mode_ == RunMode::Convert) {
    output_.Close();
    droppedOutput_.Close();
  }
}

void ConversionRun::ReleaseFiles() noexcept {
  // The records written before the failure still form a whole document,
  // and those read before it are sorted into it.
  if (writer_) {
    try {
      if (lists_ && lists_->sorting()) WriteSorted(host_.Settings());
    } catch (...) {
    }
    try {
      writer_->End(host_.Settings());
    } catch (...) {
    }
  }
  if (droppedWriter_) {
    try {
      droppedWriter_->End(host_.Settings());
    } catch (...) {
    }
  }
  reader_.reset();
  writer_.reset();
  droppedWriter_.reset();
  lists_.reset();
  input_.Close();
  output_.Abandon();
  droppedOutput_.Abandon();
}

}  // namespace poi
