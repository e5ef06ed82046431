#pragma once
// The 18-digit decimal expansion that coordinate formatting rounds from.

#include <cstdint>

namespace poi {

inline constexpr int kExpansionDigits = 18;

struct DecimalExpansion {
  std::uint64_t digits;  // exactly 18 decimal digits, the first non-zero
  int exponent;          // the value is 0.d1d2...d18 times ten to this power
};

// The first 18 significant decimal digits of a (finite, > 0), correctly
// rounded with ties to the even digit.
DecimalExpansion DecimalDigits18(double a);

inline constexpr std::uint64_t kPowersOfTen[] = {1ULL,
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
                                                 1000000000000000000ULL,
                                                 10000000000000000000ULL};

// The full product of two 64-bit numbers.
struct Wide128 {
  std::uint64_t high;
  std::uint64_t low;
};
// With the compiler's 128-bit integer where there is one.
Wide128 MultiplyWide(std::uint64_t a, std::uint64_t b);
// The same from 32-bit halves, for compilers without one.
Wide128 MultiplyWidePortable(std::uint64_t a, std::uint64_t b);

// 10^n for n from 0 to 19.
constexpr std::uint64_t PowerOfTen(int n) { return kPowersOfTen[n]; }

}  // namespace poi
