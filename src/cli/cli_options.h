#pragma once
// poiconv's options: its own, the run's (run_options.h) and those of each
// format (its entry in the format table). The parser, the help and the
// completion read them all from there.

#include <optional>
#include <string>
#include <string_view>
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
  // Set by -o: then every path is an input.
  std::optional<std::string> output;
  // Every choice of the run that an option sets; paths, mode and file types
  // are filled in afterwards.
  RunSettings settings;
  std::vector<std::string> paths;
};

// Throws UsageError.
CliOptions ParseOptions(const std::vector<std::string>& args);

// The whole text of --help, UTF-8.
std::string HelpText();

// Every option, for the bash completion: its names, whether and how it
// takes a value, and the values (or examples) to offer.
struct OptionWords {
  std::string name;
  // "-o", or empty.
  std::string shortName;
  OptionKind kind;
  std::vector<std::string_view> values;
};
std::vector<OptionWords> CompletionWords();

}  // namespace poi
