#pragma once
// What poiconv's main() asks of the system: its arguments as UTF-8,
// standard streams that pass every byte unchanged, and whether standard
// error is a terminal. There is one side for POSIX and one for Windows.

#include <string>
#include <vector>

namespace poi {

// The arguments after the program name, as UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Puts standard input, output and error into binary mode and the console
// into UTF-8, where the system needs it. Call before the first output.
void PrepareStandardStreams();

bool StandardErrorIsTerminal();

// Ctrl-C and SIGTERM (on Windows the console's Ctrl-C and Ctrl-Break) ask
// the run to end between two records, leaving a complete document; a
// second one ends the program at once.
void HandleInterrupts();

}  // namespace poi
