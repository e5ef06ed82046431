#include "formats/format_table.h"
#include "formats/parse/sniff.h"
#include "formats/table/table_format.h"
#include "formats/table/table_header.h"
#include "poi/text_encoding.h"

namespace poi {

std::string_view Utf16ByteOrderMark(std::string_view head, bool* bigEndian) {
  const bool little = head.starts_with("\xFF\xFE") && !head.starts_with(std::string_view("\xFF\xFE\0\0", 4));
  const bool big = head.starts_with("\xFE\xFF");
  if (bigEndian != nullptr) *bigEndian = big;
  return little || big ? head.substr(0, 2) : std::string_view();
}

Identified IdentifyTable(std::string_view head) {
  // A header row that names both positions, in any of the names that the
  // reader knows, after notes perhaps; or a first row that is plainly a
  // header, which the reader reads to say that it names no position. A
  // file in UTF-16 is looked at as the reader reads it.
  bool bigEndian = false;
  std::string text;
  std::string_view start = WithoutByteOrderMark(head);
  if (const std::string_view mark = Utf16ByteOrderMark(head, &bigEndian); !mark.empty()) {
    std::u16string units((head.size() - mark.size()) / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
      const auto a = static_cast<unsigned char>(head[mark.size() + 2 * i]);
      const auto b = static_cast<unsigned char>(head[mark.size() + 2 * i + 1]);
      units[i] = static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
    }
    text = Utf16ToUtf8(units);
    start = text;
  }
  const HeaderPlace place = FindHeader(start, head.size() < kIdentifyBytes, 0, {});
  // A header that names no position may be a table's, or a first line of
  // text: enough where the name says table (.csv), not to overrule another
  // format's name.
  switch (place.kind) {
    case HeaderPlace::Kind::Positions: return Identified::Yes;
    case HeaderPlace::Kind::Plain: return Identified::Maybe;
    default: return Identified::No;
  }
}

}  // namespace poi
