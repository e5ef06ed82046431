#pragma once
// Runs poiconv's command line inside the test process, in a folder, with
// its standard output and standard error caught in strings.

#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "test_util.h"

namespace poi::test {

struct CliResult {
  int status;
  std::string out;
  std::string err;
};

// Relative paths in the arguments name files in `dir`, as for a user who
// works there.
inline CliResult RunCliIn(const TempDir& dir, const std::vector<std::string>& args, bool errIsTerminal = false) {
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  std::ostringstream out, err;
  const int status = RunCli(args, out, err, errIsTerminal);
  fs::current_path(before);
  return {status, out.str(), err.str()};
}

}  // namespace poi::test
