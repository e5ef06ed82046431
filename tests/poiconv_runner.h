#pragma once
// Runs poiconv as a user does: a subprocess in a folder, with its exit
// status, its standard output and its standard error.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_util.h"

namespace poi::test {

struct Result {
  int status;
  std::string out;
  std::string err;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs poiconv in `dir` with the given arguments and standard input, or
// with standard input read from the file `stdinFile` in `dir`. `prefix` is
// put before the program, a command that runs it in another way.
inline Result RunPoiconv(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = "",
                         const std::string& stdinFile = ".stdin", const std::string& prefix = "") {
  if (stdinFile == ".stdin") WriteFile(dir / ".stdin", input);
  std::string cmd = "cd " + Quote(dir.path().string()) + " && " + prefix + Quote(POICONV_PATH);
  for (const auto& a : args) cmd += " " + Quote(a);
  cmd += " < " + Quote(stdinFile) + " > .stdout 2> .stderr";
  int raw = std::system(cmd.c_str());
  return Result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(dir / ".stdout"), ReadFile(dir / ".stderr")};
}

}  // namespace poi::test
