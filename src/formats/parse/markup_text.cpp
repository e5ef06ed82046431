/*
 * Escapes UTF-8 text for XML character data, XML attribute values and JSON strings, and reversibly
 * turns control characters into %XX. A 256-entry table gives each byte a set of class bits, one
 * for each syntax that must escape it. FindSpecial jumps to the next byte that any syntax treats
 * specially. AppendEscaped copies the plain runs between such bytes whole and hands each byte that
 * its mask selects to a per-syntax writer. AppendXmlExact applies AppendEscapedControls before XML
 * escaping, and UnescapeControls reverses that first step in place.
 */
#include "formats/parse/markup_text.h"

#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


namespace poi {
namespace {

// What each byte needs in each syntax.
enum : std::uint8_t {
  kPlain = 0,
  kXmlText = 2,    // & < > CR, forbidden controls
  kXmlAttr = 4,    // the above, and " tab LF
  kJson = 8,       // " \ and every control
  kForbidden = 16  // a control XML cannot hold
};

// Tab and LF need escaping only in attributes, so they lack kXmlText. CR keeps kXmlText, so text
// writes it as &#13;. Every other control also gets kForbidden.
constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> c{};
  for (int b = 0; b < 0x20; ++b) {
    c[b] = kJson | kXmlText | kXmlAttr;
    if (b != '\t' && b != '\n' && b != '\r') c[b] |= kForbidden;
  }
  c['\t'] = kJson | kXmlAttr;
  c['\n'] = kJson | kXmlAttr;
  for (char s : {'&', '<', '>'}) c[static_cast<unsigned char>(s)] = kXmlText | kXmlAttr;
  c['"'] = kXmlAttr | kJson;
  c['\\'] = kJson;
  return c;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

// The cast makes bytes above 0x7F index entries 128 to 255, all of them kPlain, instead of a
// negative position.
std::uint8_t ClassOf(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// The first byte from `from` on that any syntax treats specially: a
// control character, & < > " or \. The bytes of other characters pass as
// they are. Texts are mostly plain, so they are skipped sixteen bytes at a
// time.
std::size_t FindSpecial(std::string_view text, std::size_t from) {
  const char* p = text.data() + from;
  const char* const end = text.data() + text.size();
#if defined(__SSE2__)
  // As signed bytes, everything above 0x7F is below 0x20 too, and below 0.
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i zero = _mm_setzero_si128();
  const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  while (end - p >= 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A signed compare with 0x20 also catches every byte of 0x80 and above, since those read as
    // negative. Removing the lanes below zero leaves only 0x00 to 0x1F.
    __m128i hits = _mm_andnot_si128(_mm_cmplt_epi8(c, zero), _mm_cmplt_epi8(c, space));
    hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(c, amp), _mm_cmpeq_epi8(c, lt)));
    hits = _mm_or_si128(hits, _mm_or_si128(_mm_cmpeq_epi8(c, gt), _mm_cmpeq_epi8(c, quote)));
    hits = _mm_or_si128(hits, _mm_cmpeq_epi8(c, backslash));
    if (const int mask = _mm_movemask_epi8(hits)) {
      // Bit k of the mask stands for byte k of the block. A mask of 0b100000 means the first hit
      // is byte 5 of the block.
      return static_cast<std::size_t>(p - text.data()) + std::countr_zero(static_cast<unsigned>(mask));
    }
    p += 16;
  }
#endif
  // Handles the last bytes, fewer than sixteen, or the whole text without SSE2. The table's
  // non-plain bytes are exactly the set the vector test looks for, so both paths stop at the same
  // byte.
  for (; p < end; ++p) {
    if (ClassOf(*p) != kPlain) break;
  }
  return static_cast<std::size_t>(p - text.data());
}

// Appends text, handing each byte whose class meets `mask` to special().
template <typename Special>
void AppendEscaped(std::string& out, std::string_view text, std::uint8_t mask, Special special) {
  std::size_t run = 0;
  // `run` is where the bytes not yet copied begin. For "a<b" with kXmlText: i is 1, "a" is copied,
  // run becomes 2, "&lt;" is written, the next search returns 3 (the end), and "b" is copied last.
  for (std::size_t i = FindSpecial(text, 0); i < text.size(); i = FindSpecial(text, i + 1)) {
    // A byte that some other syntax needs, such as '"' in XML text, stays in the pending run.
    if (!(ClassOf(text[i]) & mask)) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    special(text[i]);
  }
  out.append(text.data() + run, text.size() - run);
}

void AppendXmlSpecial(std::string& out, char c) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += "&quot;"; return;
    case '\t': out += "&#9;"; return;
    case '\n': out += "&#10;"; return;
    case '\r': out += "&#13;"; return;
    default: out.push_back('?'); return;  // a forbidden control
  }
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool HasXmlForbidden(std::string_view text) {
  // Forbidden bytes are controls, and every control is special, so visiting only the special bytes
  // misses none.
  for (std::size_t i = FindSpecial(text, 0); i < text.size(); i = FindSpecial(text, i + 1)) {
    if (ClassOf(text[i]) & kForbidden) return true;
  }
  return false;
}

bool IsPlainXmlName(std::string_view name) {
  // OR-ing with 0x20 lowercases ASCII letters, so "XML", "Xml" and "xml" are all refused.
  if (name.empty() || (name.size() >= 3 && (name[0] | 0x20) == 'x' && (name[1] | 0x20) == 'm' &&
                       (name[2] | 0x20) == 'l')) {
    return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (letter) continue;
    // Digits, '-' and '.' may not start a name.
    if (i > 0 && ((c >= '0' && c <= '9') || c == '-' || c == '.')) continue;
    // U+00C0 to U+00FF, as C3 80 to C3 BF, but for the signs U+00D7 and
    // U+00F7.
    if (c == '\xC3' && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0xBF && next != 0x97 && next != 0xB7) {
        ++i;
        continue;
      }
    }
    // Any other byte fails, including other UTF-8 sequences and a C3 at the end of the name.
    return false;
  }
  return true;
}

void AppendXmlText(std::string& out, std::string_view text) {
  AppendEscaped(out, text, kXmlText, [&](char c) { AppendXmlSpecial(out, c); });
}

void AppendXmlAttribute(std::string& out, std::string_view text) {
  AppendEscaped(out, text, kXmlAttr, [&](char c) { AppendXmlSpecial(out, c); });
}

void AppendXmlElement(std::string& out, std::string_view tag, std::string_view text) {
  if (text.empty()) return;
  out.append("<").append(tag).append(">");
  AppendXmlText(out, text);
  out.append("</").append(tag).append(">");
}

void AppendXmlExact(std::string& out, std::string_view text, bool escape, std::string& scratch) {
  if (!escape) {
    AppendXmlText(out, text);
    return;
  }
  // AppendEscapedControls leaves no control byte, so the XML step turns nothing into '?'. A '%' in
  // the text is escaped too: "%41" is written as "%2541", which UnescapeControls turns back into
  // "%41".
  scratch.clear();
  AppendEscapedControls(scratch, text);
  AppendXmlText(out, scratch);
}

void AppendJsonString(std::string& out, std::string_view text) {
  out.push_back('"');
  AppendEscaped(out, text, kJson, [&](char c) {
    switch (c) {
      case '"': out += "\\\""; return;
      case '\\': out += "\\\\"; return;
      case '\n': out += "\\n"; return;
      case '\r': out += "\\r"; return;
      case '\t': out += "\\t"; return;
      default:
        out += "\\u00";
        out.push_back(kHexDigits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(kHexDigits[static_cast<unsigned char>(c) & 0xF]);
        return;
    }
  });
  out.push_back('"');
}

void AppendEscapedControls(std::string& out, std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above are compared unsigned, so multibyte UTF-8 passes unchanged.
    if (b < 0x20 || c == '%') {
      out.push_back('%');
      out.push_back(kHexDigits[b >> 4]);
      out.push_back(kHexDigits[b & 0xF]);
    } else {
      out.push_back(c);
    }
  }
}

void UnescapeControls(std::string& text) {
  std::size_t to = 0;
  for (std::size_t from = 0; from < text.size(); ++from) {
    // `to` never passes `from`, so writing in place cannot overwrite bytes not yet read.
    // Lower-case hex digits are accepted as well.
    if (text[from] == '%' && from + 2 < text.size() && HexValue(text[from + 1]) >= 0 &&
        HexValue(text[from + 2]) >= 0) {
      text[to++] = static_cast<char>(HexValue(text[from + 1]) * 16 + HexValue(text[from + 2]));
      from += 2;
    } else {
      text[to++] = text[from];
    }
  }
  text.resize(to);
}

}  // namespace poi
