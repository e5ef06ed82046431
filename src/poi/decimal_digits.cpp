#include "poi/decimal_digits.h"

#include <bit>
#include <charconv>
#include <cstdint>

namespace poi {
namespace {

// GCC and Clang's 128-bit integer, for the exact product below.
__extension__ typedef unsigned __int128 Uint128;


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

DecimalExpansion DecimalDigits18(double a) {
  // Values from 1 up to 2^53, which covers coordinates in degrees and in
  // metres, are m / 2^shift with shift <= 52. Their expansion is
  // m * 10^k / 2^shift, computed exactly in 128 bits and rounded once.
  if (!(a >= 1.0 && a < 0x1p53)) return ViaToChars(a);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
  const int shift = 1075 - static_cast<int>(bits >> 52);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  int e = DigitCount(m >> shift);
  const Uint128 scaled = static_cast<Uint128>(m) * kPowersOfTen[kExpansionDigits - e];
  std::uint64_t n = static_cast<std::uint64_t>(scaled >> shift);
  if (shift > 0) {
    const Uint128 rest = scaled & ((static_cast<Uint128>(1) << shift) - 1);
    const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
    if (rest > half || (rest == half && (n & 1))) ++n;
  }
  if (n == kPowersOfTen[kExpansionDigits]) {  // rounded up to a further digit
    n = kPowersOfTen[kExpansionDigits - 1];
    ++e;
  }
  return {n, e};
}

}  // namespace poi
