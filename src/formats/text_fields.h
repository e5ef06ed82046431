#pragma once
// Field cutting shared by the CSV and ASC line parsers.

#include <string_view>

namespace poi {

// Takes the text before the first comma and removes it with the comma. With
// no comma left the field is empty and the rest stays in place, so a
// missing comma shifts the remaining text into a later field.
inline std::string_view TakeCommaField(std::string_view& rest) {
  std::size_t p = rest.find(',');
  if (p == std::string_view::npos) return {};
  std::string_view field = rest.substr(0, p);
  rest.remove_prefix(p + 1);
  return field;
}

// The text without its last character; empty stays empty.
inline std::string_view DropLast(std::string_view s) { return s.substr(0, s.empty() ? 0 : s.size() - 1); }

inline constexpr std::string_view kDynamicPoiHeader = "Dynamic POI";

}  // namespace poi
