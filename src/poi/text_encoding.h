#pragma once
// Text encodings at the edge of the core. Texts inside the core are UTF-8.
// The classic formats (DAT, CSV, ASC) are Windows-1252 and Windows hands
// paths and arguments over as UTF-16: every such text is converted here,
// once, where it enters or leaves the core.
//
// Windows-1252 to UTF-8 never fails and loses nothing: the five bytes that
// Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// C1 controls of the same number and come back as the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "poi/unaligned.h"

namespace poi {

// The byte order mark that may open a UTF-8 file; readers step over it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

namespace encoding_detail {

// Whether a text of up to kShortText bytes is plain ASCII, decided inline
// with at most four overlapping loads and no loop: most fields are short and
// plain, and then the conversion costs no more than this and the copy.
// Longer texts answer false and are scanned by the out-of-line conversion.
inline constexpr std::size_t kShortText = 32;

inline bool IsShortAscii(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  std::uint64_t bits;
  if (n >= 8) {
    if (n > kShortText) return false;
    // Below 16 bytes the middle loads repeat the first one; choosing their
    // place costs no branch.
    const std::size_t second = n >= 16 ? 8 : 0;
    const std::size_t third = n >= 16 ? n - 16 : 0;
    bits = Load64(p) | Load64(p + second) | Load64(p + third) | Load64(p + n - 8);
  } else if (n >= 4) {
    bits = Load32(p) | Load32(p + n - 4);
  } else if (n > 0) {
    bits = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) |
           static_cast<unsigned char>(p[n - 1]);
  } else {
    return true;
  }
  return (bits & 0x8080808080808080ULL) == 0;
}

void AppendUtf8(std::string& out, std::string_view cp1252);

}  // namespace encoding_detail

// ---- Windows-1252 to UTF-8 ------------------------------------------------

// Appends the UTF-8 form of a Windows-1252 text (at most three bytes for
// each byte). Runs of ASCII are copied eight or sixteen bytes at a time.
inline void AppendUtf8(std::string& out, std::string_view cp1252) {
  if (encoding_detail::IsShortAscii(cp1252)) {
    out.append(cp1252);
  } else {
    encoding_detail::AppendUtf8(out, cp1252);
  }
}

// The same as a new string, for messages and display.
std::string Cp1252ToUtf8(std::string_view cp1252);

// ---- UTF-8 to Windows-1252 ------------------------------------------------

// What becomes of a character that Windows-1252 has no code for.
enum class Unmappable {
  Error,    // EncodingError naming the character
  Replace,  // '?'
  // The closest Windows-1252 text: the letter without the accents that
  // Windows-1252 lacks, keeping those it has (Ł L, ș s, ǖ ü, ế ê; ő ö and
  // ű ü, the double acute being the long umlaut), ligatures spelt out (ﬁ
  // fi), dashes and minus '-', primes ' and ", every kind of space ' ',
  // Cyrillic in the German transliteration (Щ Schtsch, Ж Sch, В W), Greek
  // without accents (Θ Th, Χ Ch); nothing for characters that show nothing
  // (zero-width spaces, direction marks, variation selectors, stray
  // combining marks); '?' for everything else (emoji, CJK).
  // scripts/gen_translit_table.py holds every choice.
  Translit,
};

// Where a text came from, for the error message and the front end's
// position. The field name (a record field's or a property's) is UTF-8,
// as it goes into the message.
// line and column are 0 when unknown; column is the 1-based character
// column where the text starts.
struct TextOrigin {
  std::string_view field;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

// Converts UTF-8 texts to Windows-1252 and counts the characters that were
// not written as themselves, so that a summary can say how many. One
// converter serves a whole run.
//
// Malformed UTF-8 (a stray continuation byte, a sequence cut short, an
// overlong form, a surrogate, a code beyond U+10FFFF, the bytes C0, C1 and
// F5 to FF) is an EncodingError under every policy, naming the byte where
// the malformed sequence starts.
//
// A letter followed by a combining mark that Windows-1252 holds as one
// letter (u and U+0308, as macOS writes ü) becomes that letter under every
// policy, and the mark counts as replaced.
class Utf8ToCp1252 {
 public:
  explicit Utf8ToCp1252(Unmappable policy = Unmappable::Error) : policy_(policy) {}

  // Appends the Windows-1252 form of utf8 to out. On an EncodingError, out
  // holds what came before the bad character; the error's column is
  // where.column plus the number of characters before it.
  void Append(std::string& out, std::string_view utf8, const TextOrigin& where) {
    if (encoding_detail::IsShortAscii(utf8)) {
      out.append(utf8);
    } else {
      AppendAny(out, utf8, where);
    }
  }

  // Characters replaced, transliterated, dropped or merged with their
  // letter since the converter was made.
  std::uint64_t replaced() const { return replaced_; }

 private:
  void AppendAny(std::string& out, std::string_view utf8, const TextOrigin& where);

  Unmappable policy_;
  std::uint64_t replaced_ = 0;
};

// ---- Checking and counting UTF-8 -------------------------------------------

// Whether text is plain ASCII, eight bytes at a time.
bool IsAscii(std::string_view text);

// Raises EncodingError::Malformed where text is no well-formed UTF-8, with
// the column of the bad character counted from where.column.
void CheckUtf8(std::string_view text, const TextOrigin& where);

// Whether text is well-formed UTF-8. hasMultiByte, when given, tells whether
// any character took more than one byte (a text that is valid but plain
// ASCII says nothing about its encoding).
bool IsValidUtf8(std::string_view text, bool* hasMultiByte = nullptr);

// The same for a block cut from the start of a longer file, as for sniffing
// its encoding from the first 64 KiB: a character cut off by the end of the
// block counts as valid as long as its bytes so far can start one.
bool IsValidUtf8Prefix(std::string_view block, bool* hasMultiByte = nullptr);

// The number of characters (code points) of a UTF-8 text. In malformed text
// every byte that is no continuation byte counts as one.
std::size_t CountCodePoints(std::string_view utf8);

// ---- Single characters -----------------------------------------------------

// The code point of a Windows-1252 byte.
char32_t Cp1252CodePoint(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when it has none.
int Cp1252Byte(char32_t codePoint);

// The length of the well-formed UTF-8 character at text[at] with its code
// point in codePoint, or 0 when the bytes there are malformed or cut short.
// at < text.size().
std::size_t DecodeUtf8Char(std::string_view text, std::size_t at, char32_t& codePoint);

// Appends the UTF-8 bytes of a code point (a surrogate as its three bytes).
void AppendCodePoint(std::string& out, char32_t codePoint);

// ---- UTF-8 and UTF-16 ------------------------------------------------------
//
// For paths and command-line arguments on Windows. A Windows file name may
// hold a surrogate without its partner; such a name must still reach the
// file, so the UTF-8 side is WTF-8: a lone surrogate is written as its own
// three bytes (ED A0..BF xx), and read back as the same unit. Text without
// lone surrogates gives plain UTF-8.

std::string Utf16ToUtf8(std::u16string_view utf16);

// Raises EncodingError for malformed UTF-8, and for a lead surrogate written
// as three bytes directly followed by a trail surrogate written as three
// bytes (that pair has one four-byte form, which Utf16ToUtf8 writes).
std::u16string Utf8ToUtf16(std::string_view wtf8, const TextOrigin& where = {});

}  // namespace poi
