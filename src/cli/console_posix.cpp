// The POSIX side of console.h: arguments are bytes already, and streams are
// never translated.

#include <unistd.h>

#include "cli/console.h"

namespace poi {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void PrepareStandardStreams() {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

}  // namespace poi
