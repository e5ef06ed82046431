#pragma once
// poiconv's options: one table that both the parser and the help read.

#include <string>
#include <vector>

#include "formats/format_table.h"
#include "run/run_settings.h"

namespace poi {

// A wrong call; the message is UTF-8.
struct UsageError {
  std::string message;
};

struct CliOptions {
  bool show = false;
  bool progress = false;
  bool help = false;
  bool version = false;
  // Set by --from and --to; otherwise the paths decide.
  const FileFormat* from = nullptr;
  const FileFormat* to = nullptr;
  // Every choice of the run that an option sets; paths, mode and file types
  // are filled in afterwards.
  RunSettings settings;
  std::vector<std::string> paths;
};

// Throws UsageError.
CliOptions ParseOptions(const std::vector<std::string>& args);

// The whole text of --help, UTF-8.
std::string HelpText();

}  // namespace poi
