#pragma once
#include <string>
#include <string_view>

namespace poi {

// Lower-case folding of a path text, as file systems that ignore letter case
// see it. Paths here are UTF-8; letters beyond A to Z fold as well (the
// Latin-1 capitals and the few Windows-1252 extras: S/Z with caron, OE
// ligature, Y with diaeresis). Bytes that are no valid UTF-8 are folded as
// Windows-1252 letters.
std::string FoldPathCase(std::string_view path);

// True when writing `output` would overwrite `input`: the two texts are
// equal after case folding, or both name one existing file (a relative and
// an absolute path, a symlink, a hard link). With dashIsStdio, "-" stands
// for standard input or output.
bool SameFile(const std::string& input, const std::string& output, bool dashIsStdio);

}  // namespace poi
