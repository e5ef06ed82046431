#pragma once
// Texts of the core are 8-bit Windows-1252 bytes, never re-encoded on their
// way from one file to another. These helpers are for display only.

#include <string>
#include <string_view>

namespace poi {

// Windows-1252 to UTF-8. The five undefined codes (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control of the same number, so nothing is lost.
std::string Cp1252ToUtf8(std::string_view text);

// UTF-8 to Windows-1252. A character with no Windows-1252 code becomes '?'.
// Malformed UTF-8 bytes are taken as Windows-1252 bytes unchanged.
std::string Utf8ToCp1252(std::string_view text);

// Lower-case folding of a path text. Paths here are UTF-8; letters beyond
// A to Z fold as well (the Latin-1 capitals and the few Windows-1252 extras:
// S/Z with caron, OE ligature, Y with diaeresis). Bytes that are no valid
// UTF-8 are folded as Windows-1252 letters.
std::string FoldPathCase(std::string_view text);

}  // namespace poi
