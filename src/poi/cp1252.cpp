/*
 * Converts text between Windows-1252 bytes and UTF-8, and folds path text to lower case. Bytes
 * become code points through kHigh and CodePointOf, and code points go back through Cp1252CodeOf,
 * which searches the same table, so both directions agree on the undefined codes. ForEachUtf8
 * walks a text with DecodeUtf8 and passes each valid character or each stray byte to one of two
 * callbacks. Utf8ToCp1252 and FoldPathCase are both built on it and differ only in what they
 * append.
 */
#include "poi/cp1252.h"

#include <array>
#include <cstdint>

namespace poi {
namespace {

// Unicode code points of Windows-1252 0x80..0x9F; the undefined codes keep
// their own number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf(unsigned char c) {
  // Only 0x80..0x9F differ from Latin-1; for example 0x80 gives kHigh[0], U+20AC.
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
  return c;
}

// Encodes one code point as one to four bytes, so U+20AC becomes E2 82 AC; it expects at most
// U+10FFFF, which is what CodePointOf and DecodeUtf8 give.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when the
// bytes there are no valid UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A lead byte whose continuation bytes would run past the end of text is rejected here rather
  // than read beyond it.
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below min 0x80), values past U+10FFFF and
  // surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

int Cp1252CodeOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  // A linear search over 32 entries; an undefined code such as U+0081 is found at its own index
  // and gives back 0x81.
  for (std::size_t k = 0; k < kHigh.size(); ++k) {
    if (kHigh[k] == cp) return static_cast<int>(0x80 + k);
  }
  return -1;
}

char32_t FoldLetter(char32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  // Latin-1 capitals U+00C0..U+00DE move up by 0x20; U+00D7, the multiplication sign, is no letter
  // and is skipped.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  switch (cp) {
    case 0x0160: return 0x0161;
    case 0x0152: return 0x0153;
    case 0x017D: return 0x017E;
    // Y with diaeresis is 0x9F in Windows-1252, but its lower case is the Latin-1 U+00FF.
    case 0x0178: return 0x00FF;
    default: return cp;
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

// Calls onCodePoint for each UTF-8 character of text, and onByte for each
// byte that is no valid UTF-8.
template <typename OnCodePoint, typename OnByte>
void ForEachUtf8(std::string_view text, OnCodePoint onCodePoint, OnByte onByte) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    const std::size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      onByte(static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      onCodePoint(cp);
      i += len;
    }
  }
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachUtf8(
      text,
      [&](char32_t cp) {
        const int code = Cp1252CodeOf(cp);
        out.push_back(code < 0 ? '?' : static_cast<char>(code));
      },
      [&](unsigned char byte) { out.push_back(static_cast<char>(byte)); });
  return out;
}

std::string FoldPathCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A stray byte 0x8A (S with caron) becomes U+0160, folds to U+0161 and is written back as the
  // single byte 0x9A, so the output mixes UTF-8 and Windows-1252 bytes just as the input did.
  ForEachUtf8(
      text, [&](char32_t cp) { AppendUtf8(out, FoldLetter(cp)); },
      [&](unsigned char byte) {
        // Not UTF-8: a Windows-1252 byte, folded as such.
        out.push_back(static_cast<char>(Cp1252CodeOf(FoldLetter(CodePointOf(byte)))));
      });
  return out;
}

}  // namespace poi
