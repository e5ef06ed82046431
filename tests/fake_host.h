#pragma once
// A front end for the run in tests: it records what the run shows and can
// press "Weiter" and "Stop" or change settings while messages are processed.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/conversion_run.h"
#include "run/run_host.h"

namespace poi::test {

class FakeHost : public RunHost {
 public:
  RunSettings settings;
  ConversionRun run{*this};

  // Called on every ProcessMessages (the reader's and the browse wait's
  // first pass), with the number of records counted so far.
  std::function<void(FakeHost&)> onProcess;
  // Called on every blocking wait in browse mode; by default "Weiter".
  std::function<void(FakeHost&)> onWait = [](FakeHost& h) { h.run.Next(); };

  std::vector<std::string> messages;
  std::vector<int> progress;
  std::vector<std::int32_t> countsShown;
  int recordsShown = 0;
  int waits = 0;
  int started = 0;
  int ended = 0;
  bool browseControls = false;

  const RunSettings& Settings() override { return settings; }
  void RunStarted(RunMode mode) override {
    ++started;
    browseControls = mode == RunMode::Browse;
  }
  void RunEnded() override {
    ++ended;
    browseControls = false;
  }
  void ShowRecord(const PoiRecord&) override { ++recordsShown; }
  void ShowCounters(const RunState& s) override { countsShown.push_back(s.RecordCount); }
  void ShowProgress(int position) override { progress.push_back(position); }
  void ProcessMessages() override {
    if (onProcess) onProcess(*this);
  }
  void WaitForMessages() override {
    if (++waits > 10000) throw std::logic_error("the browse wait never ends");
    onWait(*this);
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
};

}  // namespace poi::test
