#pragma once
// Field cutting shared by the CSV and ASC line parsers.

#include <string_view>

#include "formats/parse/byte_scan.h"
#include "poi/poi_record.h"

namespace poi {

// Puts the texts cut from one line into the record. A text ends at its first
// zero byte; the line is searched for one only once.
class LineTexts {
 public:
  LineTexts(PoiRecord& record, std::string_view line)
      : record_(record), zeroFree_(line.find('\0') == std::string_view::npos) {}

  void Set(TextField f, std::string_view text) {
    if (zeroFree_) {
      record_.AssignText(f, text);
    } else {
      record_.SetText(f, text);
    }
  }

 private:
  PoiRecord& record_;
  bool zeroFree_;
};

// Takes the text before the first comma and removes it with the comma. With
// no comma left the field is empty and the rest stays in place, so a
// missing comma shifts the remaining text into a later field.
inline std::string_view TakeCommaField(std::string_view& rest) {
  const char* end = rest.data() + rest.size();
  const char* comma = FindByte(rest.data(), end, ',');
  if (comma == end) return {};
  std::string_view field(rest.data(), static_cast<std::size_t>(comma - rest.data()));
  rest.remove_prefix(field.size() + 1);
  return field;
}

// The UTF-8 text without its last character; empty stays empty.
inline std::string_view DropLast(std::string_view s) {
  std::size_t end = s.size();
  if (end == 0) return s;
  do {
    --end;
  } while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80);
  return s.substr(0, end);
}

inline constexpr std::string_view kDynamicPoiHeader = "Dynamic POI";

}  // namespace poi
