#include "run/same_file.h"

#include "io/system_file.h"
#include "poi/text_encoding.h"

namespace poi {
namespace {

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
  const auto in = inStd ? IdentityOfStandardStream(false) : IdentityOf(input);
  const auto out = outStd ? IdentityOfStandardStream(true) : IdentityOf(output);
  // Only a plain file can be emptied by opening the output.
  return in && out && in->regular && in->SameFileAs(*out);
}

}  // namespace poi
