#pragma once
// Letter case of A to Z only, for names that the program itself defines:
// format keys, endings of file names. Names that users write are folded
// with the full rules of the text encoding.

#include <cstddef>
#include <string_view>

namespace poi {

constexpr char FoldAsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool EqualFoldingAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAsciiLower(a[i]) != FoldAsciiLower(b[i])) return false;
  }
  return true;
}

constexpr bool EndsWithFoldingAscii(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && EqualFoldingAscii(text.substr(text.size() - ending.size()), ending);
}

}  // namespace poi
