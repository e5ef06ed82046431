#pragma once
// The command line's side of a run: fixed settings, no window. Progress goes
// to stderr, records shown in browse mode to stdout.

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "run/conversion_run.h"
#include "run/run_host.h"
#include "run/run_report.h"

namespace poi {

class CliHost : public RunHost, public WarningSink {
 public:
  CliHost(RunSettings settings, std::ostream& out, std::ostream& err, bool progress);

  void Attach(ConversionRun& run) { run_ = &run; }
  bool ended() const { return ended_; }

  const RunSettings& Settings() override { return settings_; }
  void RunStarted(RunMode) override {}
  void RunEnded() override { ended_ = true; }
  void ShowRecord(const PoiRecord& record) override;
  void ShowCounters(const RunState&) override {}
  void ShowProgress(int) override {}
  void ProcessMessages() override;
  // Nobody waits at a terminal: every record is followed by "Weiter".
  void WaitForMessages() override;
  void ShowMessage(std::string_view text) override;
  void Note(std::string_view text) override;
  // On stderr, with the record and the line where it arose.
  void FirstWarning(Warning kind, std::string_view text) override;

  // Ends the progress line, if one was written.
  void FinishProgress();

 private:
  RunSettings settings_;
  std::ostream& out_;
  std::ostream& err_;
  bool progress_;
  ConversionRun* run_ = nullptr;
  bool ended_ = false;
  bool progressShown_ = false;
  std::uint32_t sinceClockCheck_ = 0;
  std::chrono::steady_clock::time_point lastProgress_{};
};

}  // namespace poi
