#pragma once
// What a run needs from its front end: the window, the command line, or a
// test. The run calls it on its own thread; nothing here may throw except
// where the front end wants to end the run.

#include <string_view>

#include "poi/poi_record.h"
#include "run/run_settings.h"

namespace poi {

class RunHost {
 public:
  virtual ~RunHost() = default;

  // The settings as they stand now. The run asks again at every point where
  // it uses one, so a change made while messages are processed takes effect
  // from the next use on.
  virtual const RunSettings& Settings() = 0;

  // The run has begun: disable Start and the Mode and Filter choices; in
  // browse mode enable "Weiter" and "Stop".
  virtual void RunStarted(RunMode mode) = 0;
  // The run has ended normally: enable Start and the choices again, disable
  // "Weiter" and "Stop". A failed run does not call this.
  virtual void RunEnded() = 0;

  // A reader has filled the record.
  virtual void ShowRecord(const PoiRecord& record) = 0;
  virtual void ShowCounters(const RunState& state) = 0;
  virtual void ShowProgress(int position) = 0;

  // Lets the front end handle whatever is pending, without waiting.
  virtual void ProcessMessages() = 0;
  // The browse wait: blocks until at least one message has been handled.
  virtual void WaitForMessages() = 0;

  // A plain message; returns when the user has seen it.
  virtual void ShowMessage(std::string_view text) = 0;
  // Something the user should know that is no warning: the input read as
  // another format than its name says.
  virtual void Note(std::string_view) {}
};

}  // namespace poi
