/*
 * Runs one conversion or preview on the calling thread and acts as the run's host. Run() builds a
 * ConversionRun that calls back into the job, then turns how it ended into an outcome, final
 * counts and a summary line. While the run goes on, ProcessMessages copies the bytes read into an
 * atomic for the dialog and throws InterruptedError once Cancel has set its flag. ShowRecord and
 * WaitForMessages collect the preview's records and stop the run at the limit. Warnings and notes
 * leave through onWarning on the run's thread.
 */
#include "app/dialog/convert_job.h"

#include "poi/errors.h"

namespace poi {
ConvertJob::ConvertJob(RunSettings settings, int previewRecords)
    : settings_(std::move(settings)), previewRecords_(previewRecords) {}

void ConvertJob::Run() noexcept {
  ConversionRun run(*this);
  // run_ points at this local only while Run is on the stack; it is reset to null at the end, and
  // the callbacks test it for null.
  run_ = &run;
  run.SetWarningSink(this);
  bool interrupted = false;
  try {
    run.Start();
    // Start returning without RunEnded having set ended_ counts as a refusal; any reason for it
    // comes through ShowMessage into message_.
    outcome_ = ended_ ? Outcome::Ended : Outcome::Refused;
  } catch (const InterruptedError&) {
    outcome_ = Outcome::Cancelled;
    interrupted = true;
  } catch (const std::exception& error) {
    outcome_ = Outcome::Failed;
    message_ = FailureText(run, error, settings_);
  }
  const RunState& state = run.state();
  // Refreshed after every outcome, so the dialog's last reading matches where the run stopped.
  recordsRead_.store(state.RecordCount, std::memory_order_relaxed);
  bytesRead_.store(run.bytesRead(), std::memory_order_relaxed);
  // For example 120 records read, 5 deleted and 3 duplicates give 112 written; a browse run writes
  // nothing and gets 0.
  recordsWritten_ = settings_.mode == RunMode::Convert
                        ? std::int64_t{state.RecordCount} - state.DeletedCount - run.duplicates()
                        : 0;
  summary_ = SummaryText(run, settings_.dedupe.has_value(), interrupted);
  run_ = nullptr;
}

void ConvertJob::ShowRecord(const PoiRecord& record) {
  // Once previewRecords_ records are held, later ones are dropped; with a limit of 0 none are
  // kept.
  if (static_cast<int>(preview_.size()) >= previewRecords_) return;
  preview_.push_back(ShownRecordOf(record));
}

void ConvertJob::ShowCounters(const RunState& state) {
  recordsRead_.store(state.RecordCount, std::memory_order_relaxed);
}

void ConvertJob::ProcessMessages() {
  if (run_ != nullptr) bytesRead_.store(run_->bytesRead(), std::memory_order_relaxed);
  if (cancelled_.load(std::memory_order_relaxed)) throw InterruptedError();
}

void ConvertJob::WaitForMessages() {
  // A preview waits for nobody: it goes on to the next record until it has
  // collected its records.
  if (run_ == nullptr) return;
  // With a limit of 0 the empty preview already satisfies 0 >= 0, so the run stops at its first
  // wait.
  if (static_cast<int>(preview_.size()) >= previewRecords_) {
    run_->Stop();
  } else {
    run_->Next();
  }
}

void ConvertJob::Note(std::string_view text) {
  if (!onWarning) return;
  WarningReport report;
  report.hint = true;
  report.text = std::string(text);
  onWarning(report);
}

void ConvertJob::FirstWarning(Warning kind, std::string_view text) {
  if (onWarning) onWarning(ReportOfWarning(run_, kind, text, settings_.inputPath));
}

}  // namespace poi
