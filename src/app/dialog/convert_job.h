#pragma once
// A run of the dialog "Konvertieren (alle Formate)" on a thread of its
// own, so that the dialog stays responsive. The job is the run's host: it
// holds a copy of the settings taken at the start, counts for the dialog's
// progress, collects the records of a preview, hands each warning on, and
// ends the run between two records when it is cancelled.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/shown_record.h"
#include "formats/run_notes.h"
#include "run/conversion_run.h"
#include "run/run_host.h"
#include "run/run_report.h"
#include "run/run_settings.h"

namespace poi {

class ConvertJob final : public RunHost, public WarningSink {
 public:
  enum class Outcome { Ended, Refused, Cancelled, Failed };

  // A convert run, or with previewRecords > 0 a browse run that collects
  // that many records and stops.
  ConvertJob(RunSettings settings, int previewRecords);

  // Called on the run's thread for each warning that is shown, and for a
  // note about the input's format (as a hint).
  std::function<void(const WarningReport&)> onWarning;

  // The run, on the thread that calls it; returns when it has ended.
  void Run() noexcept;

  // From any thread: the run ends before the next record is handled.
  void Cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }

  // From any thread, while the run goes on: how far it has come.
  std::uint64_t bytesRead() const noexcept { return bytesRead_.load(std::memory_order_relaxed); }
  std::int64_t recordsRead() const noexcept { return recordsRead_.load(std::memory_order_relaxed); }

  // After Run() has returned.
  Outcome outcome() const { return outcome_; }
  // The error as poiconv prints it, or the reason the run was refused.
  const std::string& message() const { return message_; }
  // The summary line, as poiconv prints it.
  const std::string& summary() const { return summary_; }
  std::int64_t recordsWritten() const { return recordsWritten_; }
  const std::vector<PreviewRecord>& preview() const { return preview_; }

  // RunHost, on the run's thread.
  const RunSettings& Settings() override { return settings_; }
  void RunStarted(RunMode) override {}
  void RunEnded() override { ended_ = true; }
  void ShowRecord(const PoiRecord& record) override;
  void ShowCounters(const RunState& state) override;
  void ShowProgress(int) override {}
  // Where the run looks round between reading a record and handling it:
  // a cancel ends it here, before the record is written.
  void ProcessMessages() override;
  void WaitForMessages() override;
  void ShowMessage(std::string_view text) override { message_ = std::string(text); }
  void Note(std::string_view text) override;
  // WarningSink.
  void FirstWarning(Warning kind, std::string_view text) override;

 private:
  RunSettings settings_;
  int previewRecords_;
  ConversionRun* run_ = nullptr;
  bool ended_ = false;

  std::atomic<bool> cancelled_{false};
  std::atomic<std::uint64_t> bytesRead_{0};
  std::atomic<std::int64_t> recordsRead_{0};

  Outcome outcome_ = Outcome::Failed;
  std::string message_;
  std::string summary_;
  std::int64_t recordsWritten_ = 0;
  std::vector<PreviewRecord> preview_;
};

}  // namespace poi
