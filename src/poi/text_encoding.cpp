#include "poi/text_encoding.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define POI_SSE2_SCAN 1
#endif

#include "poi/errors.h"

namespace poi {
namespace {

// Unicode code points of Windows-1252 0x80..0x9F; the undefined codes keep
// their own number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The UTF-8 bytes of each Windows-1252 byte. All three bytes are copied and
// `length` of them kept, which is cheaper than a copy of variable length.
struct Utf8Of {
  char bytes[3];
  unsigned char length;
};

constexpr std::array<Utf8Of, 256> kUtf8Of = [] {
  std::array<Utf8Of, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    const char32_t cp = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
    Utf8Of& e = table[b];
    if (cp < 0x80) {
      e = {{static_cast<char>(cp), 0, 0}, 1};
    } else if (cp < 0x800) {
      e = {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}, 2};
    } else {
      e = {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))},
           3};
    }
  }
  return table;
}();

struct TranslitEntry {
  char32_t codePoint;
  char text[8];
  unsigned char length;
};

struct ComposeEntry {
  char16_t mark;
  unsigned char letter;
  unsigned char composed;
};

#include "poi/translit_table.inc"

static_assert(std::is_sorted(std::begin(kTranslit), std::end(kTranslit),
                             [](const TranslitEntry& a, const TranslitEntry& b) { return a.codePoint < b.codePoint; }));
static_assert(std::is_sorted(std::begin(kCompose), std::end(kCompose), [](const ComposeEntry& a, const ComposeEntry& b) {
  return std::pair{a.mark, a.letter} < std::pair{b.mark, b.letter};
}));

// Runs of ASCII are handled eight or sixteen bytes at a time (sixteen with
// SSE2, eight where the words are little-endian).
constexpr bool kWords = std::endian::native == std::endian::little;

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The first byte in [p, end) with its high bit set, or end. The last piece
// is read as one block that overlaps bytes already known to be ASCII: the
// first high bit in it is then the first of the rest.
const char* FindNonAscii(const char* p, const char* end) {
#if POI_SSE2_SCAN
  if (end - p >= 16) {
    for (; end - p >= 16; p += 16) {
      const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
      if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
    }
    if (p == end) return end;
    const char* last = end - 16;
    const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(last)));
    return mask == 0 ? end : last + std::countr_zero(static_cast<unsigned>(mask));
  }
#endif
  if constexpr (kWords) {
    if (end - p >= 8) {
      for (; end - p >= 8; p += 8) {
        if (const std::uint64_t m = Load64(p) & kHighBits) return p + std::countr_zero(m) / 8;
      }
      if (p == end) return end;
      const char* last = end - 8;
      const std::uint64_t m = Load64(last) & kHighBits;
      return m == 0 ? end : last + std::countr_zero(m) / 8;
    }
  }
  for (; p < end; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return p;
  }
  return end;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes the sequence that starts with the non-ASCII byte at p. Returns its
// length, or 0 when it is malformed or cut off by end. With WTF-8, a
// surrogate written as three bytes counts as well-formed.
template <bool Wtf8 = false>
std::size_t DecodeMultiByte(const unsigned char* p, const unsigned char* end, char32_t& cp) {
  const unsigned char b0 = p[0];
  const std::ptrdiff_t left = end - p;
  if (b0 < 0xC2) return 0;  // a continuation byte, or an overlong lead
  if (b0 < 0xE0) {
    if (left < 2 || !IsContinuation(p[1])) return 0;
    cp = (char32_t{b0} & 0x1F) << 6 | (p[1] & 0x3F);
    return 2;
  }
  if (b0 < 0xF0) {
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b0 == 0xED && !Wtf8 ? 0x9F : 0xBF;
    if (left < 3 || p[1] < lo || p[1] > hi || !IsContinuation(p[2])) return 0;
    cp = (char32_t{b0} & 0x0F) << 12 | (char32_t{p[1]} & 0x3F) << 6 | (p[2] & 0x3F);
    return 3;
  }
  if (b0 < 0xF5) {
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (left < 4 || p[1] < lo || p[1] > hi || !IsContinuation(p[2]) || !IsContinuation(p[3])) return 0;
    cp = (char32_t{b0} & 0x07) << 18 | (char32_t{p[1]} & 0x3F) << 12 | (char32_t{p[2]} & 0x3F) << 6 | (p[3] & 0x3F);
    return 4;
  }
  return 0;
}

// Whether the bytes from p to end are the correct beginning of a sequence
// that end cuts off.
bool IsCutOffSequence(const unsigned char* p, const unsigned char* end) {
  const unsigned char b0 = p[0];
  const std::ptrdiff_t left = end - p;
  std::ptrdiff_t length;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 < 0xE0) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 < 0xF0) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 < 0xF5) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return false;
  }
  if (left >= length) return false;
  if (left >= 2 && (p[1] < lo || p[1] > hi)) return false;
  return left < 3 || IsContinuation(p[2]);
}

// Scans text for well-formed UTF-8; returns the position of the first
// malformed byte, or text.size().
std::size_t FirstMalformed(std::string_view text, bool* hasMultiByte) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = FindNonAscii(begin, end);
  if (hasMultiByte != nullptr) *hasMultiByte = p != end;
  while (p < end) {
    char32_t cp;
    const std::size_t length = DecodeMultiByte(reinterpret_cast<const unsigned char*>(p),
                                               reinterpret_cast<const unsigned char*>(end), cp);
    if (length == 0) return static_cast<std::size_t>(p - begin);
    p = FindNonAscii(p + length, end);
  }
  return text.size();
}

std::string_view TranslitOf(char32_t cp) {
  const auto* it = std::lower_bound(std::begin(kTranslit), std::end(kTranslit), cp,
                                    [](const TranslitEntry& e, char32_t c) { return e.codePoint < c; });
  if (it == std::end(kTranslit) || it->codePoint != cp) return "?";
  return {it->text, it->length};
}

// The Windows-1252 letter that `letter` followed by `mark` is, or -1.
int Composed(char letter, char32_t mark) {
  const auto key = std::pair{mark, static_cast<unsigned char>(letter)};
  const auto* it = std::lower_bound(std::begin(kCompose), std::end(kCompose), key,
                                    [](const ComposeEntry& e, const auto& k) {
                                      return std::pair{static_cast<char32_t>(e.mark), e.letter} < k;
                                    });
  if (it == std::end(kCompose) || it->mark != mark || it->letter != key.second) return -1;
  return it->composed;
}

// Appends what was converted before the bad character, then throws. Taking
// the buffer's end by value keeps the conversion's pointers in registers.
[[noreturn]] void AppendAndThrow(std::string& out, const char* buffer, const char* end, const EncodingError& e) {
  out.append(buffer, static_cast<std::size_t>(end - buffer));
  throw e;
}

std::uint64_t ColumnOf(const TextOrigin& where, std::string_view text, const char* at) {
  if (where.column == 0) return 0;
  return where.column + CountCodePoints(text.substr(0, static_cast<std::size_t>(at - text.data())));
}

// Both conversions write a piece of at most kPiece input bytes into a
// buffer on the stack and append it to the string in one go: a field of a
// record is one piece, so it costs one append, and no string is ever
// resized (and zero-filled) ahead of the bytes.
constexpr std::size_t kPiece = 64;

// The ASCII start of a text longer than the inline check covers, appended
// as it is. Returns where the rest starts.
const char* AppendAsciiStart(std::string& out, std::string_view text) {
  const char* const begin = text.data();
  if (text.size() <= encoding_detail::kShortText) return begin;  // IsShortAscii found a high byte
  const char* const high = FindNonAscii(begin, begin + text.size());
  out.append(begin, static_cast<std::size_t>(high - begin));
  return high;
}

}  // namespace

// ---- Windows-1252 to UTF-8 ------------------------------------------------

void encoding_detail::AppendUtf8(std::string& out, std::string_view cp1252) {
  const char* p = AppendAsciiStart(out, cp1252);
  const char* const end = cp1252.data() + cp1252.size();
  // Three bytes for each input byte; the last table entry stored as four.
  char buffer[3 * kPiece + 1];
  while (p < end) {
    const char* const stop = p + std::min<std::size_t>(kPiece, static_cast<std::size_t>(end - p));
    char* w = buffer;
    // A block of eight ASCII bytes is stored as one word; any other byte
    // takes its entry from the table, with no branch on the byte.
    if constexpr (kWords) {
      while (stop - p >= 8) {
        const std::uint64_t word = Load64(p);
        if ((word & kHighBits) == 0) {
          std::memcpy(w, &word, 8);
          w += 8;
        } else {
          for (int k = 0; k < 8; ++k) {
            const Utf8Of& e = kUtf8Of[static_cast<unsigned char>(p[k])];
            std::memcpy(w, &e, 4);
            w += e.length;
          }
        }
        p += 8;
      }
    }
    for (; p < stop; ++p) {
      const Utf8Of& e = kUtf8Of[static_cast<unsigned char>(*p)];
      std::memcpy(w, &e, 4);
      w += e.length;
    }
    out.append(buffer, static_cast<std::size_t>(w - buffer));
  }
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  AppendUtf8(out, cp1252);
  return out;
}

// ---- UTF-8 to Windows-1252 ------------------------------------------------

void Utf8ToCp1252::AppendAny(std::string& out, std::string_view utf8, const TextOrigin& where) {
  const char* p = AppendAsciiStart(out, utf8);
  const char* const end = utf8.data() + utf8.size();
  // Whether the last character was written as itself, so that a combining
  // mark may merge with it.
  bool letterBefore = p > utf8.data();
  // A piece may run up to a word or a character past its stop; no
  // character gives more than 7 bytes, nor more than 4 for each of its own.
  char buffer[4 * kPiece + 64];
  char* w = buffer;

  while (p < end) {
    const char* const stop = p + std::min<std::size_t>(kPiece, static_cast<std::size_t>(end - p));
    w = buffer;
    while (p < stop) {
      // ASCII eight bytes at a time, stored with the whole word. The last
      // few bytes of a text of eight or more are read as the text's last
      // word, shifted so that they come first and zeros (ASCII) follow.
      if (kWords && utf8.size() >= 8) {
        const std::size_t left = static_cast<std::size_t>(end - p);
        const std::uint64_t word = left >= 8 ? Load64(p) : Load64(end - 8) >> (8 * (8 - left));
        const std::uint64_t m = word & kHighBits;
        std::memcpy(w, &word, 8);
        const std::size_t ascii =
            m == 0 ? std::min<std::size_t>(8, left) : static_cast<std::size_t>(std::countr_zero(m) / 8);
        w += ascii;
        p += ascii;
        if (ascii > 0) letterBefore = true;
        if (m == 0) continue;
      } else if (static_cast<unsigned char>(*p) < 0x80) {
        *w++ = *p++;
        letterBefore = true;
        continue;
      }
      // p is at a non-ASCII byte. U+00C0..U+00FF, the accented letters,
      // are the common case and Windows-1252 holds them as themselves.
      const auto b0 = static_cast<unsigned char>(*p);
      if (b0 == 0xC3 && end - p >= 2 && IsContinuation(static_cast<unsigned char>(p[1]))) {
        *w++ = static_cast<char>(p[1] + 0x40);
        p += 2;
        letterBefore = true;
        continue;
      }
      char32_t cp;
      const std::size_t length = DecodeMultiByte(reinterpret_cast<const unsigned char*>(p),
                                                 reinterpret_cast<const unsigned char*>(end), cp);
      if (length == 0) {
        AppendAndThrow(out, buffer, w, EncodingError::Malformed(b0, where.field, where.line, ColumnOf(where, utf8, p)));
      }
      const char* const at = p;
      p += length;

      if (const int byte = Cp1252Byte(cp); byte >= 0) {
        *w++ = static_cast<char>(byte);
        letterBefore = true;
        continue;
      }
      if (letterBefore && cp >= 0x0300 && cp < 0x0370) {
        // The letter may be in an earlier piece, already appended.
        char* const letter = w > buffer ? w - 1 : out.data() + out.size() - 1;
        if (const int byte = Composed(*letter, cp); byte >= 0) {
          *letter = static_cast<char>(byte);
          ++replaced_;
          continue;
        }
      }
      switch (policy_) {
        case Unmappable::Error:
          AppendAndThrow(out, buffer, w,
                         EncodingError::Unmappable(cp, where.field, where.line, ColumnOf(where, utf8, at)));
          break;
        case Unmappable::Replace:
          *w++ = '?';
          letterBefore = false;
          break;
        case Unmappable::Translit: {
          const std::string_view text = TranslitOf(cp);
          std::memcpy(w, text.data(), text.size());
          w += text.size();
          // A dropped mark leaves its letter open to the next mark.
          if (!text.empty()) letterBefore = false;
          break;
        }
      }
      ++replaced_;
    }
    out.append(buffer, static_cast<std::size_t>(w - buffer));
  }
}

// ---- Checking and counting UTF-8 -------------------------------------------

bool IsAscii(std::string_view text) {
  const char* p = text.data();
  std::size_t n = text.size();
  std::uint64_t bits = 0;
  for (; n >= 8; p += 8, n -= 8) bits |= Load64(p);
  for (; n > 0; --n) bits |= static_cast<unsigned char>(*p++);
  return (bits & kHighBits) == 0;
}

void CheckUtf8(std::string_view text, const TextOrigin& where) {
  const std::size_t bad = FirstMalformed(text, nullptr);
  if (bad == text.size()) return;
  const std::uint64_t column = where.column == 0 ? 0 : where.column + CountCodePoints(text.substr(0, bad));
  throw EncodingError::Malformed(static_cast<unsigned char>(text[bad]), where.field, where.line, column);
}

bool IsValidUtf8(std::string_view text, bool* hasMultiByte) {
  return FirstMalformed(text, hasMultiByte) == text.size();
}

bool IsValidUtf8Prefix(std::string_view block, bool* hasMultiByte) {
  const std::size_t bad = FirstMalformed(block, hasMultiByte);
  if (bad == block.size()) return true;
  const auto* p = reinterpret_cast<const unsigned char*>(block.data());
  return IsCutOffSequence(p + bad, p + block.size());
}

std::size_t CountCodePoints(std::string_view utf8) {
  // A continuation byte is 10xxxxxx; every other byte starts a character.
  const char* p = utf8.data();
  const char* const end = p + utf8.size();
  std::size_t continuations = 0;
  for (; end - p >= 8; p += 8) {
    const std::uint64_t w = Load64(p);
    continuations += static_cast<std::size_t>(std::popcount(w & ~(w << 1) & kHighBits));
  }
  for (; p < end; ++p) continuations += IsContinuation(static_cast<unsigned char>(*p));
  return utf8.size() - continuations;
}

// ---- Single characters -----------------------------------------------------

char32_t Cp1252CodePoint(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

int Cp1252Byte(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  switch (cp) {
    case 0x0081: case 0x008D: case 0x008F: case 0x0090: case 0x009D: return static_cast<int>(cp);
    case 0x20AC: return 0x80;
    case 0x201A: return 0x82;
    case 0x0192: return 0x83;
    case 0x201E: return 0x84;
    case 0x2026: return 0x85;
    case 0x2020: return 0x86;
    case 0x2021: return 0x87;
    case 0x02C6: return 0x88;
    case 0x2030: return 0x89;
    case 0x0160: return 0x8A;
    case 0x2039: return 0x8B;
    case 0x0152: return 0x8C;
    case 0x017D: return 0x8E;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x2022: return 0x95;
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    case 0x02DC: return 0x98;
    case 0x2122: return 0x99;
    case 0x0161: return 0x9A;
    case 0x203A: return 0x9B;
    case 0x0153: return 0x9C;
    case 0x017E: return 0x9E;
    case 0x0178: return 0x9F;
    default: return -1;
  }
}

std::size_t DecodeUtf8Char(std::string_view text, std::size_t at, char32_t& codePoint) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  if (*p < 0x80) {
    codePoint = *p;
    return 1;
  }
  return DecodeMultiByte(p, reinterpret_cast<const unsigned char*>(text.data()) + text.size(), codePoint);
}

void AppendCodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    const char bytes[] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 2);
  } else if (cp < 0x10000) {
    const char bytes[] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                          static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 3);
  } else {
    const char bytes[] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                          static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(bytes, 4);
  }
}

// ---- UTF-8 and UTF-16 ------------------------------------------------------

namespace {
bool IsLeadSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsTrailSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
}  // namespace

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t u = utf16[i];
    if (IsLeadSurrogate(u) && i + 1 < utf16.size() && IsTrailSurrogate(utf16[i + 1])) {
      u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    AppendCodePoint(out, u);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view wtf8, const TextOrigin& where) {
  std::u16string out;
  out.reserve(wtf8.size());
  const auto* const begin = reinterpret_cast<const unsigned char*>(wtf8.data());
  const auto* const end = begin + wtf8.size();
  bool leadBefore = false;  // the last unit was a lone lead surrogate
  for (const unsigned char* p = begin; p < end;) {
    if (*p < 0x80) {
      out.push_back(*p++);
      leadBefore = false;
      continue;
    }
    char32_t cp;
    const std::size_t length = DecodeMultiByte<true>(p, end, cp);
    if (length == 0 || (leadBefore && IsTrailSurrogate(cp))) {
      const char* at = wtf8.data() + (p - begin);
      throw EncodingError::Malformed(*p, where.field, where.line, ColumnOf(where, wtf8, at));
    }
    p += length;
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    leadBefore = IsLeadSurrogate(cp);
  }
  return out;
}

}  // namespace poi
