/*
 * Writes doubles as text that reads back to the same bits, and reads such text back. Finite values
 * go through std::to_chars, infinities become words, and a NaN becomes "nan" for the default quiet
 * pattern or its 64 bits in uppercase hex otherwise. ParseExactNumber checks those special forms
 * first and hands any other text to ParseCoordinate.
 */
#include "formats/parse/exact_number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "poi/coord_text.h"
#include "poi/errors.h"

namespace poi {
namespace {

constexpr std::uint64_t kDefaultNaN = 0x7FF8000000000000ULL;
constexpr std::string_view kNaNBits = "nan:0x";

// The longest fixed form of a double needs about 330 characters.
constexpr std::size_t kLongestNumber = 400;

}  // namespace

void AppendExactNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (bits == kDefaultNaN) {
      out += "nan";
      return;
    }
    char hex[17];
    // to_chars writes lowercase hex without leading zeros; the digits are padded to 16 and
    // uppercased below.
    const auto r = std::to_chars(hex, hex + 16, bits, 16);
    out.append(kNaNBits);
    out.append(static_cast<std::size_t>(16 - (r.ptr - hex)), '0');
    for (const char* p = hex; p < r.ptr; ++p) out.push_back(*p >= 'a' ? static_cast<char>(*p - 'a' + 'A') : *p);
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  // Without a format the library picks the shorter of the fixed and the
  // exponent form.
  char buf[kLongestNumber];
  // Without a format, to_chars gives the shortest text that reads back to the same double.
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void AppendExactDecimal(std::string& out, double value) {
  char buf[kLongestNumber];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr);
}

double ParseExactNumber(std::string_view text) {
  // Only these exact spellings match; "NaN" or "Inf" go on to ParseCoordinate.
  if (text == "nan") return std::bit_cast<double>(kDefaultNaN);
  if (text == "inf") return std::numeric_limits<double>::infinity();
  if (text == "-inf") return -std::numeric_limits<double>::infinity();
  // Exactly 16 hex digits are accepted, as AppendExactNumber writes them.
  if (text.starts_with(kNaNBits) && text.size() == kNaNBits.size() + 16) {
    std::uint64_t bits = 0;
    const char* first = text.data() + kNaNBits.size();
    const auto r = std::from_chars(first, text.data() + text.size(), bits, 16);
    const double value = std::bit_cast<double>(bits);
    // The whole text must be consumed and the bits must be a NaN; a pattern that decodes to a
    // finite value or infinity falls through to ParseCoordinate.
    if (r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isnan(value)) return value;
  }
  return ParseCoordinate(text);
}

}  // namespace poi
