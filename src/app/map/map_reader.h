#pragma once
// Reads the records of a map's source on a thread of its own, through the
// same readers as a conversion: either every position into the map's
// points, or the details of one record, found again by its number.

#include <atomic>
#include <cstdint>
#include <string>

#include "app/shown_record.h"
#include "app/map/map_points.h"
#include "run/conversion_run.h"
#include "run/run_host.h"
#include "run/run_settings.h"

namespace poi::map {

// The settings of a source as a map reads them: every record of every
// input, in degrees, with no filter, nothing written.
RunSettings MapReadSettings(RunSettings source);

class MapReader final : public RunHost {
 public:
  enum class Outcome { Ended, Cancelled, Failed };

  // Every position into points.
  MapReader(const RunSettings& source, MapPoints& points);
  // The details of the record with this number (from 1).
  MapReader(const RunSettings& source, std::uint64_t record);

  // On the thread that calls it; returns when the run has ended.
  void Run() noexcept;
  // From any thread: the run ends before the next record.
  void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }

  Outcome outcome() const { return outcome_; }
  // The error as poiconv prints it.
  const std::string& message() const { return message_; }
  // The record asked for; found() is false when the source has no such
  // record (any more).
  bool found() const { return found_; }
  const PreviewRecord& details() const { return details_; }

  // RunHost, on the run's thread.
  const RunSettings& Settings() override { return settings_; }
  void RunStarted(RunMode) override {}
  void RunEnded() override {}
  void ShowRecord(const PoiRecord&) override {}
  void ShowCounters(const RunState&) override {}
  void ShowProgress(int) override {}
  void ProcessMessages() override;
  void WaitForMessages() override;
  void ShowMessage(std::string_view text) override { message_ = std::string(text); }

 private:
  RunSettings settings_;
  MapPoints* points_ = nullptr;
  std::uint64_t wanted_ = 0;
  ConversionRun* run_ = nullptr;
  std::uint64_t record_ = 0;
  std::atomic<bool> cancelled_{false};
  Outcome outcome_ = Outcome::Failed;
  std::string message_;
  bool found_ = false;
  PreviewRecord details_;
};

}  // namespace poi::map
