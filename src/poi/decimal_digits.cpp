#include "poi/decimal_digits.h"

#include <bit>
#include <charconv>
#include <cstdint>

namespace poi {
namespace {


int DigitCount(std::uint64_t n) {
  int count = 1;
  while (count < 19 && n >= kPowersOfTen[count]) ++count;
  return count;
}

// General case: the library's exact conversion to a precision.
DecimalExpansion ViaToChars(double a) {
  char sci[40];
  auto r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, kExpansionDigits - 1);
  // d.ddddddddddddddddde+NN
  std::uint64_t digits = static_cast<unsigned>(sci[0] - '0');
  for (int i = 2; i < kExpansionDigits + 1; ++i) digits = digits * 10 + static_cast<unsigned>(sci[i] - '0');
  const char* exp = sci + kExpansionDigits + 2;
  int exp10 = 0;
  std::from_chars(*exp == '+' ? exp + 1 : exp, r.ptr, exp10);
  return {digits, exp10 + 1};
}

}  // namespace

Wide128 MultiplyWidePortable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highHigh = aHigh * bHigh;
  // The middle column, with the carry out of the low half.
  const std::uint64_t middle = (lowLow >> 32) + (highLow & 0xFFFFFFFFu) + (lowHigh & 0xFFFFFFFFu);
  return {highHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32), (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

Wide128 MultiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  return MultiplyWidePortable(a, b);
#endif
}

DecimalExpansion DecimalDigits18(double a) {
  // Values from 1 up to 2^53, which covers coordinates in degrees and in
  // metres, are m / 2^shift with shift <= 52. Their expansion is
  // m * 10^k / 2^shift, computed exactly in 128 bits and rounded once.
  if (!(a >= 1.0 && a < 0x1p53)) return ViaToChars(a);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
  const int shift = 1075 - static_cast<int>(bits >> 52);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  int e = DigitCount(m >> shift);
  // shift <= 52, so the bits shifted out all lie in the low half, and the
  // quotient, 18 digits, fits in 64 bits.
  const Wide128 scaled = MultiplyWide(m, kPowersOfTen[kExpansionDigits - e]);
  std::uint64_t n = shift == 0 ? scaled.low : (scaled.low >> shift) | (scaled.high << (64 - shift));
  if (shift > 0) {
    const std::uint64_t rest = scaled.low & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (n & 1))) ++n;
  }
  if (n == kPowersOfTen[kExpansionDigits]) {  // rounded up to a further digit
    n = kPowersOfTen[kExpansionDigits - 1];
    ++e;
  }
  return {n, e};
}

}  // namespace poi
