#include "app/map/map_reader.h"

#include "poi/errors.h"
#include "run/run_report.h"

namespace poi::map {
namespace {

// Points become visible on the map in batches of this many.
constexpr std::uint64_t kPublishEvery = 65536;

}  // namespace

RunSettings MapReadSettings(RunSettings source) {
  RunSettings settings = std::move(source);
  settings.mode = RunMode::Browse;
  settings.outputPath.clear();
  settings.outputCoordForm = CoordForm::LongLat;
  // The map shows every point; the Germany box is drawn instead.
  settings.regionFilter = RegionFilter::All;
  settings.box.reset();
  settings.nearby.reset();
  settings.withinPath.clear();
  settings.where.clear();
  settings.dedupe.reset();
  settings.sortKeys.clear();
  settings.droppedPath.clear();
  settings.strictWarnings = false;
  return settings;
}

MapReader::MapReader(const RunSettings& source, MapPoints& points)
    : settings_(MapReadSettings(source)), points_(&points) {}

MapReader::MapReader(const RunSettings& source, std::uint64_t record)
    : settings_(MapReadSettings(source)), wanted_(record) {}

void MapReader::Run() noexcept {
  ConversionRun run(*this);
  run_ = &run;
  try {
    run.Start();
    outcome_ = Outcome::Ended;
  } catch (const InterruptedError&) {
    outcome_ = Outcome::Cancelled;
  } catch (const std::exception& error) {
    outcome_ = Outcome::Failed;
    message_ = FailureText(run, error, settings_);
  }
  if (points_ != nullptr) points_->Publish();
  run_ = nullptr;
}

void MapReader::ProcessMessages() {
  if (cancelled_.load(std::memory_order_relaxed)) throw InterruptedError();
}

// Called once a record has been read and turned into degrees: the browse
// wait, which goes straight on to the next record.
void MapReader::WaitForMessages() {
  if (run_ == nullptr) return;
  ++record_;
  const PoiRecord& record = run_->record();
  if (points_ != nullptr) {
    points_->Append(record.x(), record.y(), record_);
    if (record_ % kPublishEvery == 0) points_->Publish();
    run_->Next();
    return;
  }
  if (record_ < wanted_) {
    run_->Next();
    return;
  }
  details_ = ShownRecordOf(record);
  found_ = true;
  run_->Stop();
}

}  // namespace poi::map
