#include "run/same_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "poi/text_encoding.h"

namespace poi {
namespace {

bool StatOf(const std::string& path, bool dashIsStdio, int stdFd, struct stat& st) {
  if (dashIsStdio && path == "-") return ::fstat(stdFd, &st) == 0;
  return ::stat(path.c_str(), &st) == 0;
}

char32_t FoldLetter(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  switch (cp) {
    case 0x0160: return 0x0161;
    case 0x0152: return 0x0153;
    case 0x017D: return 0x017E;
    case 0x0178: return 0x00FF;
    default: return cp;
  }
}

}  // namespace

std::string FoldPathCase(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size();) {
    char32_t cp;
    if (const std::size_t length = DecodeUtf8Char(path, i, cp); length > 0) {
      AppendCodePoint(out, FoldLetter(cp));
      i += length;
      continue;
    }
    // Not UTF-8: a Windows-1252 byte, folded as such. The fold of a
    // Windows-1252 letter is one as well.
    const char32_t folded = FoldLetter(Cp1252CodePoint(static_cast<unsigned char>(path[i])));
    out.push_back(static_cast<char>(Cp1252Byte(folded)));
    ++i;
  }
  return out;
}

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
