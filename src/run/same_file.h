#pragma once
#include <string>

namespace poi {

// True when writing `output` would overwrite `input`: the two texts are
// equal after case folding, or both name one existing file (a relative and
// an absolute path, a symlink, a hard link). With dashIsStdio, "-" stands
// for standard input or output.
bool SameFile(const std::string& input, const std::string& output, bool dashIsStdio);

}  // namespace poi
