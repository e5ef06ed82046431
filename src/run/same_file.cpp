#include "run/same_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "poi/cp1252.h"

namespace poi {
namespace {

bool StatOf(const std::string& path, bool dashIsStdio, int stdFd, struct stat& st) {
  if (dashIsStdio && path == "-") return ::fstat(stdFd, &st) == 0;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

bool SameFile(const std::string& input, const std::string& output, bool dashIsStdio) {
  const bool inStd = dashIsStdio && input == "-";
  const bool outStd = dashIsStdio && output == "-";
  if (!inStd && !outStd && FoldPathCase(input) == FoldPathCase(output)) return true;
  struct stat in, out;
  if (!StatOf(input, dashIsStdio, STDIN_FILENO, in) || !StatOf(output, dashIsStdio, STDOUT_FILENO, out)) return false;
  // Only regular files can be emptied by opening the output.
  return S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace poi
