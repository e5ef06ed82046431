#include "poi/decimal_digits.h"

#include <bit>
#include <charconv>
#include <cstdint>

namespace poi {
namespace {

constexpr std::uint64_t kPow10[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL};

int DigitCount(std::uint64_t n) {
  int count = 1;
  while (count < 19 && n >= kPow10[count]) ++count;
  return count;
}

// General case: the library's exact shortest-to-precision conversion.
int ViaToChars(double a, char (&digits)[kExpansionDigits]) {
  char sci[40];
  auto r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, kExpansionDigits - 1);
  // d.ddddddddddddddddde+NN
  digits[0] = sci[0];
  for (int i = 1; i < kExpansionDigits; ++i) digits[i] = sci[i + 1];
  const char* exp = sci + kExpansionDigits + 2;
  int exp10 = 0;
  std::from_chars(*exp == '+' ? exp + 1 : exp, r.ptr, exp10);
  return exp10 + 1;
}

}  // namespace

int DecimalDigits18(double a, char (&digits)[kExpansionDigits]) {
  // Values from 1 up to 2^53, which covers coordinates in degrees and in
  // metres, are m * 2^-s with s <= 52. Their expansion is m * 10^k / 2^s,
  // computed exactly in 128 bits and rounded once.
  if (!(a >= 1.0 && a < 0x1p53)) return ViaToChars(a, digits);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
  const int shift = 1075 - static_cast<int>(bits >> 52);  // a = m / 2^shift
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  int e = DigitCount(m >> shift);
  const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPow10[kExpansionDigits - e];
  std::uint64_t n = static_cast<std::uint64_t>(scaled >> shift);
  if (shift > 0) {
    const unsigned __int128 rest = scaled & ((static_cast<unsigned __int128>(1) << shift) - 1);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (n & 1))) ++n;
  }
  if (n == kPow10[kExpansionDigits]) {  // rounded up to a further digit
    n = kPow10[kExpansionDigits - 1];
    ++e;
  }
  std::to_chars(digits, digits + kExpansionDigits, n);
  return e;
}

}  // namespace poi
