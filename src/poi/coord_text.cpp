#include "poi/coord_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "poi/errors.h"

namespace poi {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The exponent takes a further digit only while its value so far is below
// this; a digit not taken stays in the text and makes it invalid.
constexpr int kExponentDigitLimit = 500;

// What the scan saw in a well-formed coordinate text.
struct Scanned {
  bool negative = false;
  std::string_view number;  // mantissa and exponent, without sign or blanks
  bool hasDigits = false;   // false for a lone separator: the value is 0
  std::int64_t magnitude = 0;  // decimal exponent of the leading digit
};

bool Scan(std::string_view s, Scanned& out) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n && s[i] == ' ') ++i;
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    out.negative = s[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  std::int64_t leading = 0;  // integer digits after leading zeros
  std::int64_t fractionZeros = 0;
  bool nonZeroSeen = false;
  while (i < n && IsDigit(s[i])) {
    if (nonZeroSeen || s[i] != '0') {
      nonZeroSeen = true;
      ++leading;
    }
    ++i;
  }
  bool point = false;
  if (i < n && s[i] == '.') {
    point = true;
    ++i;
    while (i < n && IsDigit(s[i])) {
      if (!nonZeroSeen) {
        if (s[i] == '0') {
          ++fractionZeros;
        } else {
          nonZeroSeen = true;
        }
      }
      ++i;
    }
  }
  const std::size_t mantissaEnd = i;
  if (mantissaEnd == start) return false;  // neither digit nor separator
  out.hasDigits = mantissaEnd - start > (point ? 1u : 0u);

  int exponent = 0;
  bool exponentNegative = false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
      exponentNegative = s[i] == '-';
      ++i;
    }
    while (i < n && IsDigit(s[i]) && exponent < kExponentDigitLimit) {
      exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
  }
  const std::size_t numberEnd = i;
  while (i < n && s[i] == ' ') ++i;
  if (i != n) return false;

  out.number = s.substr(start, numberEnd - start);
  out.magnitude = (leading > 0 ? leading : -fractionZeros) + (exponentNegative ? -exponent : exponent);
  return true;
}

double Signed(const Scanned& sc, double v) { return sc.negative ? -v : v; }

}  // namespace

double ParseCoordinate(std::string_view text) {
  Scanned sc;
  if (!Scan(text, sc)) throw ConversionError(text);
  if (!sc.hasDigits) return Signed(sc, 0.0);

  const char* first = sc.number.data();
  const char* last = first + sc.number.size();
  double value = 0;
  auto r = std::from_chars(first, last, value);
  if (r.ec == std::errc()) return Signed(sc, value);

  // Out of the double range. The digits are first taken in the 80-bit
  // extended range: within it a too large number is an overflow, beyond it
  // the text itself counts as no number. Too small numbers become zero.
  long double wide = 0;
  auto rw = std::from_chars(first, last, wide);
  if (rw.ec == std::errc()) {
    if (wide > static_cast<long double>(DBL_MAX)) throw FloatOverflowError();
    return Signed(sc, 0.0);
  }
  if (sc.magnitude > 0) throw ConversionError(text);
  return Signed(sc, 0.0);
}

void AppendCoordinate(std::string& out, double value, int precision, int decimals) {
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }

  constexpr int kExpansion = 18;
  char digits[kExpansion + 1];  // digits[0..count) significant digits
  int count = 0;
  int e = 0;  // the value is 0.d1d2... times ten to the power e
  if (value != 0) {
    // 18 significant digits, correctly rounded: d.ddddddddddddddddde+NNN
    char sci[40];
    auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific,
                           kExpansion - 1);
    const char* p = sci;
    digits[count++] = *p++;
    if (*p == '.') ++p;
    while (IsDigit(*p)) digits[count++] = *p++;
    ++p;  // 'e'
    int exp10 = 0;
    std::from_chars(*p == '+' ? p + 1 : p, r.ptr, exp10);
    e = exp10 + 1;

    int keep = e + decimals;
    if (keep < 0) {
      count = 0;
    } else {
      keep = std::min(keep, precision);
      if (keep < kExpansion && digits[keep] >= '5') {
        // Half away from zero at the last kept digit.
        int k = keep - 1;
        while (k >= 0 && digits[k] == '9') --k;
        if (k < 0) {
          digits[0] = '1';
          count = 1;
          ++e;
        } else {
          ++digits[k];
          count = k + 1;
        }
      } else {
        count = std::min(keep, count);
      }
      while (count > 0 && digits[count - 1] == '0') --count;
    }
  }

  if (count > 0 && value < 0) out.push_back('-');
  if (count > 0 && e > precision) {
    out.push_back(digits[0]);
    if (count > 1) {
      out.push_back('.');
      out.append(digits + 1, count - 1);
    }
    out.push_back('E');
    char exp[12];
    auto r = std::to_chars(exp, exp + sizeof exp, e - 1);
    out.append(exp, r.ptr);
    return;
  }
  if (count == 0) e = 0;
  // Fixed form: the integer part, then exactly `decimals` decimals.
  if (e <= 0) {
    out.push_back('0');
  } else {
    for (int k = 0; k < e; ++k) out.push_back(k < count ? digits[k] : '0');
  }
  if (decimals > 0) {
    out.push_back('.');
    int written = 0;
    if (e < 0) {
      int zeros = std::min(-e, decimals);
      out.append(static_cast<std::size_t>(zeros), '0');
      written = zeros;
    }
    for (int k = std::max(e, 0); written < decimals; ++k, ++written) {
      out.push_back(k < count ? digits[k] : '0');
    }
  }
}

}  // namespace poi
