/*
 * Checks that DecimalDigits18 gives the same 18 significant digits and decimal exponent as the C
 * library's printf conversion, for chosen edge values and for random degrees, metres and bit
 * patterns. Also checks that MultiplyWide and its portable version give identical 128-bit
 * products.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "poi/decimal_digits.h"

namespace poi {
namespace {

// The C library's exact conversion serves as the reference.
std::string Reference(double a, int& e) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", a);
  // "%.17e" prints one digit, a point, 17 digits, then "e" and a signed exponent starting at index
  // 20. Adding one gives the exponent of the 0.d… form, so 1.0 yields exponent 1.
  e = std::atoi(buf + 20) + 1;
  return std::string(1, buf[0]) + std::string(buf + 2, 17);
}

void ExpectSame(double a) {
  const DecimalExpansion x = DecimalDigits18(a);
  int refE = 0;
  std::string ref = Reference(a, refE);
  ASSERT_EQ(std::to_string(x.digits), ref) << a;
  ASSERT_EQ(x.exponent, refE) << a;
}

TEST(DecimalDigits18, MatchesTheExactConversion) {
  // Integers and halves are exact; a tie at the 18th digit goes to even.
  for (double a : {1.0, 9.0, 10.0, 99.99999999999999, 1e15, 9007199254740991.0, 4503599627370495.5,
                   123456789012345678.0, 0x1p53, 0x1p53 - 1, 1.5, 2.5, 0.5, 1e-300, 5e-324, 1.7976931348623157e308,
                   20015130.778317723, 6446275.841, 999999999.5, 0.1}) {
    ExpectSame(a);
  }
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> degrees(1.0, 360.0);
  std::uniform_real_distribution<double> metres(1.0, 3e7);
  for (int i = 0; i < 20000; ++i) {
    ExpectSame(degrees(rng));
    ExpectSame(metres(rng));
    // Clearing the sign bit and the lowest exponent bit keeps the exponent below all ones, so no
    // infinity or NaN appears. Zero is skipped.
    double any = std::bit_cast<double>(rng() & 0x7FEFFFFFFFFFFFFFULL);
    if (any > 0) ExpectSame(any);
  }
}

TEST(MultiplyWide, PortableProductMatchesTheCompilers) {
  const std::uint64_t max = ~std::uint64_t{0};
  struct Case {
    std::uint64_t a, b, high, low;
  } cases[] = {
      {0, max, 0, 0},
      {1, max, 0, max},
      {max, max, max - 1, 1},
      {std::uint64_t{1} << 32, std::uint64_t{1} << 32, 1, 0},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFE00000001u},
      {(std::uint64_t{1} << 53) - 1, 100000000000000000u, 0x2C68AF0BB13Fu, 0xFE9CBA87A2760000u},
  };
  for (const Case& c : cases) {
    for (Wide128 p : {MultiplyWide(c.a, c.b), MultiplyWidePortable(c.a, c.b)}) {
      EXPECT_EQ(p.high, c.high) << c.a << " * " << c.b;
      EXPECT_EQ(p.low, c.low) << c.a << " * " << c.b;
    }
  }
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    // Shifting by a random amount spreads the operands over all widths, so small and full 64-bit
    // factors are both tried.
    const std::uint64_t a = rng() >> (rng() % 64), b = rng() >> (rng() % 64);
    const Wide128 fast = MultiplyWide(a, b), portable = MultiplyWidePortable(a, b);
    ASSERT_EQ(fast.high, portable.high) << a << " * " << b;
    ASSERT_EQ(fast.low, portable.low) << a << " * " << b;
  }
}

}  // namespace
}  // namespace poi
