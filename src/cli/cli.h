#pragma once
// poiconv: the converter for scripts. Every run setting is an option; the
// run itself is the same as the window's.

#include <ostream>
#include <string>
#include <vector>

namespace poi {

// 130 is what shells report for a program that Ctrl-C ended.
enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitInterrupted = 130 };

// args excludes the program name. Records shown with --show go to `out`,
// everything else to `err`. `errIsTerminal` turns progress and the summary
// on without --progress.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace poi
