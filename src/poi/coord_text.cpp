#include "poi/coord_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "poi/decimal_digits.h"
#include "poi/errors.h"

namespace poi {
namespace {

bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The exponent takes a further digit only while its value so far is below
// this; a digit not taken stays in the text and makes it invalid.
constexpr int kExponentDigitLimit = 500;

// What the scan saw in a well-formed coordinate text. The grammar is checked
// first; the digits are turned into a value afterwards.
struct Scanned {
  bool negative = false;
  std::string_view integer;   // integer digits
  std::string_view fraction;  // digits after the separator
  std::string_view number;    // mantissa and exponent, without sign or blanks
  int exponent = 0;
  // The digits read as one integer; it has wrapped when there are more
  // than 19 of them, and is used only for up to 15.
  std::uint64_t mantissa = 0;
};

// Takes digits from p on, adding them to the mantissa.
const char* TakeDigits(const char* p, const char* end, std::uint64_t& mantissa) {
  for (; p < end && IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

bool Scan(std::string_view s, Scanned& out) {
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end && *p == ' ') ++p;
  if (p < end && (*p == '+' || *p == '-')) out.negative = *p++ == '-';
  const char* const start = p;
  p = TakeDigits(p, end, out.mantissa);
  out.integer = {start, static_cast<std::size_t>(p - start)};
  bool point = false;
  if (p < end && *p == '.') {
    point = true;
    const char* fraction = ++p;
    p = TakeDigits(p, end, out.mantissa);
    out.fraction = {fraction, static_cast<std::size_t>(p - fraction)};
  }
  if (out.integer.empty() && !point) return false;  // neither digit nor separator

  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int exponent = 0;
    while (p < end && IsDigit(*p) && exponent < kExponentDigitLimit) exponent = exponent * 10 + (*p++ - '0');
    out.exponent = negative ? -exponent : exponent;
  }
  out.number = {start, static_cast<std::size_t>(p - start)};
  while (p < end && *p == ' ') ++p;
  return p == end;
}

double Signed(const Scanned& sc, double v) { return sc.negative ? -v : v; }

// Powers of ten that a double holds exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
// Up to 15 digits make an integer below 2^53, which a double holds exactly.
constexpr std::size_t kMaxExactDigits = 15;

// The decimal exponent of the leading non-zero digit, to tell a number too
// large from one too small when neither fits.
std::int64_t Magnitude(const Scanned& sc) {
  std::size_t lead = sc.integer.find_first_not_of('0');
  if (lead != std::string_view::npos) return static_cast<std::int64_t>(sc.integer.size() - lead) + sc.exponent;
  std::size_t zeros = sc.fraction.find_first_not_of('0');
  return -static_cast<std::int64_t>(zeros == std::string_view::npos ? sc.fraction.size() : zeros) + sc.exponent;
}

// The decimal digits of the least number that the 80-bit extended format
// rounds to infinity: 2^16384 - 2^16319, halfway between its largest value
// (2^64 - 1) * 2^16320, about 1.18973149535723176502e4932, and 2^16384.
// All 4933 of them, worked out once in base 10^9.
const std::string& ExtendedInfinityDigits() {
  static const std::string digits = [] {
    constexpr std::uint32_t kBase = 1000000000;
    std::vector<std::uint32_t> limbs{1};  // least significant first
    auto twice = [&limbs] {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs) {
        const std::uint32_t v = limb * 2 + carry;
        carry = v >= kBase ? 1 : 0;
        limb = v - carry * kBase;
      }
      if (carry != 0) limbs.push_back(carry);
    };
    for (int i = 0; i < 16319; ++i) twice();
    const std::vector<std::uint32_t> half = limbs;
    for (int i = 0; i < 65; ++i) twice();
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < limbs.size(); ++i) {
      const std::uint32_t take = (i < half.size() ? half[i] : 0) + borrow;
      borrow = limbs[i] < take ? 1 : 0;
      limbs[i] = limbs[i] + borrow * kBase - take;
    }
    std::string text = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
      char group[10];
      std::snprintf(group, sizeof group, "%09u", static_cast<unsigned>(limbs[i]));
      text += group;
    }
    return text;
  }();
  return digits;
}

// Whether a number beyond the double range also lies beyond the 80-bit
// extended range, judged on its digits: C libraries differ in how far
// their long double parsers reach, and the verdict must not depend on the
// platform.
bool BeyondExtendedRange(const Scanned& sc) {
  const std::string& limit = ExtendedInfinityDigits();
  const std::int64_t magnitude = Magnitude(sc);
  const auto limitMagnitude = static_cast<std::int64_t>(limit.size());
  if (magnitude != limitMagnitude) return magnitude > limitMagnitude;
  std::string digits;
  digits.append(sc.integer).append(sc.fraction);
  digits.erase(0, digits.find_first_not_of('0'));
  const std::size_t n = std::max(digits.size(), limit.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char a = i < digits.size() ? digits[i] : '0';
    const char b = i < limit.size() ? limit[i] : '0';
    if (a != b) return a > b;
  }
  return true;  // exactly halfway: rounds to the even neighbour, infinity
}

}  // namespace

double ParseCoordinate(std::string_view text) {
  Scanned sc;
  if (!Scan(text, sc)) throw ConversionError(text);
  const std::size_t digits = sc.integer.size() + sc.fraction.size();
  if (digits == 0) return Signed(sc, 0.0);  // a lone separator

  // Most coordinates have few digits: an integer below 2^53 times or over an
  // exact power of ten is one correctly rounded operation.
  const int scale = sc.exponent - static_cast<int>(sc.fraction.size());
  if (digits <= kMaxExactDigits && scale >= -kMaxExactPower && scale <= kMaxExactPower) {
    const double v = static_cast<double>(sc.mantissa);
    return Signed(sc, scale < 0 ? v / kExactPowers[-scale] : v * kExactPowers[scale]);
  }

  const char* first = sc.number.data();
  const char* last = first + sc.number.size();
  double value = 0;
  auto r = std::from_chars(first, last, value);
  if (r.ec == std::errc()) return Signed(sc, value);

  // Out of the double range. Too small a number becomes zero. Too large a
  // one is an overflow while the 80-bit extended range holds it; beyond
  // that the text itself counts as no number.
  if (Magnitude(sc) <= 0) return Signed(sc, 0.0);
  if (BeyondExtendedRange(sc)) throw ConversionError(text);
  throw FloatOverflowError();
}

void AppendCoordinateExact(std::string& out, double value, int precision, int decimals) {
  if (std::isnan(value)) {
    out += "NAN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-INF" : "INF";
    return;
  }

  // The kept digits as an integer of `count` digits; the value is about
  // 0.kept times ten to the power e.
  std::uint64_t kept = 0;
  int count = 0;
  int e = 0;
  if (value != 0) {
    const DecimalExpansion x = DecimalDigits18(std::fabs(value));
    e = x.exponent;
    int keep = std::min(e + decimals, precision);
    if (keep >= kExpansionDigits) {
      kept = x.digits;
      count = kExpansionDigits;
    } else if (keep >= 0) {
      const std::uint64_t unit = PowerOfTen(kExpansionDigits - keep);
      kept = x.digits / unit;
      count = keep;
      // Half away from zero when digit keep+1 of the expansion is 5 or more.
      if (x.digits % unit >= unit / 2) {
        ++kept;
        if (kept == PowerOfTen(keep)) {  // a carry out of the first digit
          kept = 1;
          count = 1;
          ++e;
        }
      }
    }
    while (count > 0 && kept % 10 == 0) {
      kept /= 10;
      --count;
    }
  }

  char digits[24];  // the kept digits as text
  if (count > 0) std::to_chars(digits, digits + count, kept);
  // The longest text: sign, integer digits (at most the precision, or one
  // digit and the exponent), separator and decimals.
  const std::size_t at = out.size();
  out.resize(at + 8 + std::max(precision, kExpansionDigits) + std::max(decimals, 0) + 8);
  char* p = out.data() + at;
  if (count > 0 && value < 0) *p++ = '-';
  if (count > 0 && e > precision) {
    *p++ = digits[0];
    if (count > 1) {
      *p++ = '.';
      p = std::copy(digits + 1, digits + count, p);
    }
    *p++ = 'E';
    p = std::to_chars(p, p + 8, e - 1).ptr;
  } else {
    if (count == 0) e = 0;
    // Fixed form: the integer part, then exactly `decimals` decimals.
    if (e <= 0) {
      *p++ = '0';
    } else {
      for (int k = 0; k < e; ++k) *p++ = k < count ? digits[k] : '0';
    }
    if (decimals > 0) {
      *p++ = '.';
      int written = 0;
      if (e < 0) {
        written = std::min(-e, decimals);
        p = std::fill_n(p, written, '0');
      }
      for (int k = std::max(e, 0); written < decimals; ++k, ++written) *p++ = k < count ? digits[k] : '0';
    }
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

namespace {

// The text forms mostly see values whose integer part needs fewer digits
// than the precision leaves beside the decimals: degrees in the Long/Lat
// form, metres in the Mercator form. Their text is the value rounded half
// away from zero at the last decimal, which the scaled value gives directly
// unless it lies too near a half, where the 18-digit expansion decides.
// Returns false to leave such values, and all others, to the exact way.
bool AppendFixedQuickly(std::string& out, double value, int precision, int decimals) {
  constexpr int kMaxDecimals = 9;
  // The scaled value stays below 2^33, so its double is off by at most
  // 2^-21; the 18-digit expansion is off by less than 10^-8. A window of
  // 10^-5 round the half is far above both.
  constexpr double kScaledLimit = 0x1p33;
  constexpr double kNearHalf = 1e-5;
  if (decimals < 0 || decimals > kMaxDecimals || precision > kExpansionDigits) return false;
  const double magnitude = std::fabs(value);
  if (!(magnitude < static_cast<double>(PowerOfTen(precision - decimals)))) return false;  // NaN too
  const double scaled = magnitude * static_cast<double>(PowerOfTen(decimals));
  if (!(scaled < kScaledLimit)) return false;

  std::uint64_t units = static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled));
  const double fraction = scaled - static_cast<double>(units);  // exact
  if (std::fabs(fraction - 0.5) < kNearHalf) return false;
  if (fraction > 0.5) ++units;
  if (units >= PowerOfTen(precision)) return false;

  char text[48];
  char* p = text;
  if (units != 0 && value < 0) *p++ = '-';
  const std::uint64_t unit = PowerOfTen(decimals);
  p = std::to_chars(p, text + sizeof text, units / unit).ptr;
  if (decimals > 0) {
    *p++ = '.';
    std::uint64_t rest = units % unit;
    for (int k = decimals - 1; k >= 0; --k, rest /= 10) p[k] = static_cast<char>('0' + rest % 10);
    p += decimals;
  }
  out.append(text, p);
  return true;
}

}  // namespace

void AppendCoordinate(std::string& out, double value, int precision, int decimals) {
  if (!AppendFixedQuickly(out, value, precision, decimals)) AppendCoordinateExact(out, value, precision, decimals);
}

}  // namespace poi
