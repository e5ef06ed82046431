#include "run/conversion_run.h"

#include "formats/asc_format.h"
#include "formats/csv_format.h"
#include "formats/dat_format.h"
#include "geo/projection.h"
#include "geo/region_filter.h"
#include "poi/checked_count.h"
#include "poi/errors.h"
#include "run/same_file.h"

namespace poi {
namespace {

constexpr int kProgressStep = 2;
constexpr int kProgressFull = 100;

}  // namespace

void ConversionRun::Start() {
  const RunSettings& settings = host_.Settings();
  if (settings.mode == RunMode::Convert &&
      SameFile(settings.inputPath, settings.outputPath, settings.dashIsStdio)) {
    host_.ShowMessage(kSameFileMessage);
    return;
  }

  mode_ = settings.mode;
  inputFormat_ = settings.inputFormat;
  outputFormat_ = settings.outputFormat;
  failedRecord_ = 0;
  failedLine_ = 0;
  state_.NextFlag = false;
  state_.StopFlag = false;
  inProgress_ = true;
  host_.RunStarted(mode_);
  progress_ = 0;
  host_.ShowProgress(progress_);
  try {
    OpenFiles(settings);
    state_.RecordCount = 0;
    state_.DeletedCount = 0;
    Loop();
    CloseFiles();
  } catch (...) {
    if (inStep_) {
      failedRecord_ = std::int64_t{state_.RecordCount} + 1;
      failedLine_ = inputFormat_ == FileFormat::Dat ? 0 : text_.lineNumber();
    }
    inStep_ = false;
    ReleaseFiles();
    inProgress_ = false;
    throw;
  }
  progress_ = kProgressFull;
  host_.ShowProgress(progress_);
  inProgress_ = false;
  host_.RunEnded();
}

void ConversionRun::OpenFiles(const RunSettings& settings) {
  if (settings.dashIsStdio && settings.inputPath == "-") {
    input_.OpenStdin();
  } else {
    input_.Open(settings.inputPath);
  }
  text_.Restart();
  if (mode_ == RunMode::Convert) {
    if (settings.dashIsStdio && settings.outputPath == "-") {
      output_.UseStdout();
    } else {
      output_.Create(settings.outputPath);
    }
  }
}

void ConversionRun::Loop() {
  // An empty input holds no record at all.
  if (InputAtEnd()) return;
  for (;;) {
    inStep_ = true;
    if (!Step()) break;
    inStep_ = false;
    const bool ended = InputAtEnd();
    progress_ += kProgressStep;
    if (progress_ == kProgressFull) progress_ = 0;
    host_.ShowProgress(progress_);
    if (ended || state_.StopFlag) break;
  }
  inStep_ = false;
}

bool ConversionRun::Step() {
  record_.Clear();
  const RunSettings* settings = &host_.Settings();
  if (!ReadRecord(*settings)) return false;
  host_.ShowRecord(record_);
  host_.ProcessMessages();

  // Messages may have changed the settings: read them again.
  settings = &host_.Settings();
  if (settings->inputCoordForm == CoordForm::LongLat && settings->outputCoordForm == CoordForm::Mercator) {
    LongLatToMercator(record_);
  } else if (settings->inputCoordForm == CoordForm::Mercator &&
             settings->outputCoordForm == CoordForm::LongLat) {
    MercatorToLongLat(record_);
  }

  if (mode_ == RunMode::Convert) {
    if (PassesRegionFilter(record_.x(), record_.y(), settings->regionFilter, state_.DeletedCount)) {
      WriteRecord(*settings);
    }
  } else {
    // The browse wait. Messages are processed before the first test, so a
    // "Weiter" clicked while the record was being read ends it at once.
    host_.ProcessMessages();
    while (!state_.NextFlag) host_.WaitForMessages();
    state_.NextFlag = false;
  }

  IncrementChecked(state_.RecordCount);
  host_.ShowCounters(state_);
  return true;
}

bool ConversionRun::ReadRecord(const RunSettings& settings) {
  switch (inputFormat_) {
    case FileFormat::Dat:
      ReadDatRecord(input_, record_);
      return true;
    case FileFormat::Csv:
      ReadCsvRecord(text_, record_);
      return true;
    case FileFormat::Asc:
      return ReadAscRecord(text_, record_, settings.ascSeparator);
  }
  return false;
}

void ConversionRun::WriteRecord(const RunSettings& settings) {
  const CoordTextForm form = TextFormOf(settings.outputCoordForm);
  switch (outputFormat_) {
    case FileFormat::Asc:
      WriteAscRecord(output_, record_, form, settings.ascSeparator);
      break;
    case FileFormat::Csv:
      WriteCsvRecord(output_, record_, form);
      break;
    case FileFormat::Dat:
      WriteDatRecord(output_, record_);
      break;
  }
}

bool ConversionRun::InputAtEnd() {
  return inputFormat_ == FileFormat::Dat ? input_.AtEnd() : text_.AtEnd();
}

void ConversionRun::CloseFiles() {
  input_.Close();
  if (mode_ == RunMode::Convert) output_.Close();
}

void ConversionRun::ReleaseFiles() noexcept {
  input_.Close();
  output_.Abandon();
}

}  // namespace poi
