#include "poi/text_fold.h"

#include <utf8proc.h>

#include "poi/text_encoding.h"

namespace poi {

std::string_view TextFolder::Fold(std::string_view utf8, bool stripAccents) {
  folded_.clear();
  if (IsAscii(utf8)) {
    for (char c : utf8) folded_.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return folded_;
  }
  auto options = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD |
                                                 UTF8PROC_IGNORE | (stripAccents ? UTF8PROC_STRIPMARK : 0));
  const auto* text = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  const auto length = static_cast<utf8proc_ssize_t>(utf8.size());
  // Decomposed, a text takes at most a few code points per byte; the
  // buffer grows to what utf8proc asks for and is kept for the next text.
  if (codes_.size() < utf8.size()) codes_.resize(utf8.size());
  utf8proc_ssize_t n = utf8proc_decompose(text, length, codes_.data(), static_cast<utf8proc_ssize_t>(codes_.size()),
                                          options);
  if (n > static_cast<utf8proc_ssize_t>(codes_.size())) {
    codes_.resize(static_cast<std::size_t>(n));
    n = utf8proc_decompose(text, length, codes_.data(), n, options);
  }
  if (n >= 0) n = utf8proc_normalize_utf32(codes_.data(), n, options);
  if (n < 0) {
    folded_.assign(utf8);
    return folded_;
  }
  for (utf8proc_ssize_t i = 0; i < n; ++i) AppendCodePoint(folded_, static_cast<char32_t>(codes_[static_cast<std::size_t>(i)]));
  return folded_;
}

}  // namespace poi
