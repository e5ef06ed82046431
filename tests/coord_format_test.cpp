/*
 * Pins FormatCoordinate to a table of examples and edge cases, then checks it against
 * AppendCoordinateExact on random and boundary values. FormatCoordinate writes a double with at
 * most precision significant digits and a fixed number of decimals. The table sets the rules:
 * halves round away from zero, and a result that rounds to zero has no sign. An integer part
 * longer than the precision switches to an exponent form without trailing zeros, and NaN and
 * infinity print as words.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <cmath>
#include <limits>
#include <string>

#include "poi/coord_text.h"

namespace poi {
namespace {

// edge is shown only when a case fails.
struct Formatted {
  double value;
  int precision;
  int decimals;
  const char* text;
  const char* edge;
};

class FormatCoordinateTable : public ::testing::TestWithParam<Formatted> {};

TEST_P(FormatCoordinateTable, GivesTheText) {
  const Formatted& c = GetParam();
  EXPECT_EQ(FormatCoordinate(c.value, c.precision, c.decimals), c.text) << c.edge;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Precision 9 with 5 decimals is the Long/Lat form; 10 with none is the Mercator form. For
// example, 999999999.5 rounds at nine digits to 1000000000, which has ten integer digits, so it
// prints "1E9".
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatCoordinateTable,
    ::testing::Values(
        Formatted{8, 9, 5, "8.00000", "integer"},
        Formatted{-12.3456789, 9, 5, "-12.34568", "rounded at the fifth decimal"},
        Formatted{1234.567891, 9, 5, "1234.56789", "nine significant digits"},
        Formatted{12345.678912, 9, 5, "12345.67890", "precision bounds the digits, zeros fill the decimals"},
        Formatted{6446275.841, 9, 5, "6446275.84000", "metres in the Long/Lat form"},
        Formatted{0.00012345, 9, 5, "0.00012", "small value"},
        Formatted{-0.000004, 9, 5, "0.00000", "negative value rounding to zero has no sign"},
        Formatted{-0.000006, 9, 5, "-0.00001", "rounding up from no kept digit"},
        Formatted{-0.0, 9, 5, "0.00000", "negative zero"},
        Formatted{999999999.4, 9, 5, "999999999.00000", "stays fixed"},
        Formatted{999999999.5, 9, 5, "1E9", "carry into a tenth integer digit switches to the exponent form"},
        Formatted{1234567890, 9, 5, "1.23456789E9", "more integer digits than the precision"},
        Formatted{1111951.70990654, 10, 0, "1111952", "Mercator form"},
        Formatted{-2.5, 10, 0, "-3", "half away from zero"},
        Formatted{-0.4, 10, 0, "0", "negative rounding to zero"},
        Formatted{12345678901, 10, 0, "1.23456789E10", "exponent form drops trailing zeros"}));

// -kNaN flips the sign bit, which the output must ignore.
INSTANTIATE_TEST_SUITE_P(
    Edges, FormatCoordinateTable,
    ::testing::Values(
        Formatted{kNaN, 9, 5, "NAN", "NaN"},
        Formatted{-kNaN, 9, 5, "NAN", "NaN is never signed"},
        Formatted{kInf, 9, 5, "INF", "infinity"},
        Formatted{-kInf, 10, 0, "-INF", "negative infinity"},
        Formatted{0.0, 10, 0, "0", "zero without decimals"},
        Formatted{0.5, 10, 0, "1", "half rounds up"},
        Formatted{2.5, 10, 0, "3", "half away from zero, not to even"},
        Formatted{0.000005, 9, 5, "0.00001", "half at the first decimal beyond"},
        Formatted{1e-300, 9, 5, "0.00000", "tiny"},
        Formatted{5e-324, 9, 5, "0.00000", "smallest subnormal"},
        Formatted{0.1, 9, 5, "0.10000", "E is 0"},
        Formatted{0.01, 9, 5, "0.01000", "E is negative"},
        Formatted{9999999999.5, 10, 0, "1E10", "carry in the Mercator form"},
        Formatted{1e22, 9, 5, "1E22", "power of ten"},
        Formatted{DBL_MAX, 9, 5, "1.79769313E308", "largest double"},
        Formatted{-DBL_MAX, 10, 0, "-1.797693135E308", "largest negative"},
        Formatted{123456789.123, 9, 5, "123456789.00000", "nine integer digits, decimals zero-filled"},
        Formatted{20015130.778317723, 10, 0, "20015131", "half the Mercator world width"},
        Formatted{0.999999999999, 9, 5, "1.00000", "carry from the decimals into the integer part"}));

}  // namespace
}  // namespace poi

namespace poi {
namespace {

// Collects the text AppendCoordinateExact appends into an empty string, so the two ways can be
// compared.
std::string Exact(double v, int precision, int decimals) {
  std::string out;
  AppendCoordinateExact(out, v, precision, decimals);
  return out;
}

// The quick way for common values must never differ from the exact one,
// least of all next to a rounding boundary.
TEST(FormatCoordinate, QuickAndExactWaysAgree) {
  // A fixed seed makes every run test the same values; ASSERT stops at the first mismatch and
  // shows the value.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> degrees(-400.0, 400.0);
  std::uniform_real_distribution<double> metres(-3e7, 3e7);
  std::uniform_int_distribution<int> units(-99999999, 99999999);
  for (int i = 0; i < 200000; ++i) {
    const double d = degrees(rng);
    ASSERT_EQ(FormatCoordinate(d, 9, 5), Exact(d, 9, 5)) << d;
    const double m = metres(rng);
    ASSERT_EQ(FormatCoordinate(m, 10, 0), Exact(m, 10, 0)) << m;
    ASSERT_EQ(FormatCoordinate(m, 9, 5), Exact(m, 9, 5)) << m;
    // Halves of the last decimal and their neighbours.
    const double half = (units(rng) + 0.5) / 1e5;
    for (double v : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e9)}) {
      ASSERT_EQ(FormatCoordinate(v, 9, 5), Exact(v, 9, 5)) << v;
    }
    // A whole number plus 0.5 is exact at these sizes, so this is a true half in the metre form.
    const double metreHalf = units(rng) + 0.5;
    for (double v : {metreHalf, std::nextafter(metreHalf, 0.0), std::nextafter(metreHalf, 1e12)}) {
      ASSERT_EQ(FormatCoordinate(v, 10, 0), Exact(v, 10, 0)) << v;
    }
  }
  // Hand-picked halves, near-halves and a subnormal, each checked in both forms.
  for (double v : {9999.999995, 9999.999994999, 9999999999.5, 9999999999.49, 0.000005, -0.000005, 1e-320}) {
    EXPECT_EQ(FormatCoordinate(v, 9, 5), Exact(v, 9, 5)) << v;
    EXPECT_EQ(FormatCoordinate(v, 10, 0), Exact(v, 10, 0)) << v;
  }
}

}  // namespace
}  // namespace poi
