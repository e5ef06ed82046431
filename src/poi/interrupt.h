#pragma once
// A request to end the run early: Ctrl-C or SIGTERM on a console, or a
// button in a window. Whoever receives it sets the flag (a signal handler
// may: it is a lock-free atomic); the run looks at it between two records
// and ends the way a failure does, leaving a complete document.

namespace poi {

void RequestInterrupt() noexcept;
bool InterruptRequested() noexcept;
// Before a new run.
void ClearInterrupt() noexcept;

}  // namespace poi
