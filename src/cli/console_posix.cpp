// The POSIX side of console.h: arguments are bytes already, and streams are
// never translated.

#include <signal.h>
#include <unistd.h>

#include "cli/console.h"
#include "poi/interrupt.h"

namespace poi {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void PrepareStandardStreams() {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void HandleInterrupts() {
  struct sigaction action {};
  action.sa_handler = [](int) { RequestInterrupt(); };
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read that waits is interrupted and looks at the flag.
  // The next signal of the kind has its default effect.
  action.sa_flags = SA_RESETHAND;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace poi
