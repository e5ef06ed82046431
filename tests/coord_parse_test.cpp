#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "poi/coord_text.h"
#include "poi/errors.h"
#include "test_util.h"

namespace poi {
namespace {

struct Accepted {
  const char* text;
  double value;
  const char* edge;
};

class ParseAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(ParseAccepts, GivesTheNearestDouble) {
  const Accepted& c = GetParam();
  double v = ParseCoordinate(c.text);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(c.value), std::bit_cast<std::uint64_t>(v))
      << c.edge << ": '" << c.text << "' gave " << v;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseAccepts,
    ::testing::Values(
        Accepted{"8.5", 8.5, "plain"},
        Accepted{"  8.5  ", 8.5, "blanks before and after"},
        Accepted{"+8.5", 8.5, "plus sign"},
        Accepted{"-.5", -0.5, "sign and separator without integer digits"},
        Accepted{".", 0.0, "a separator alone is zero"},
        Accepted{"-.", -0.0, "a negated lone separator is negative zero"},
        Accepted{"5.", 5.0, "separator without fraction digits"},
        Accepted{".5", 0.5, "fraction only"},
        Accepted{"1e3", 1000.0, "exponent"},
        Accepted{"1E-2", 0.01, "upper-case E and negative exponent"},
        Accepted{"1e", 1.0, "exponent without digits counts as 0"},
        Accepted{"1e+", 1.0, "exponent sign without digits"},
        Accepted{".e5", 0.0, "lone separator with exponent"},
        Accepted{"-0", -0.0, "negative zero keeps its sign"},
        Accepted{"007.250", 7.25, "leading and trailing zeros"},
        Accepted{"6446275.841", 6446275.841, "Mercator metres"},
        Accepted{"0.1", 0.1, "correctly rounded"},
        Accepted{"123456789012345678901234567890", 1.2345678901234568e29, "more digits than a double holds"},
        Accepted{"1.7976931348623157e308", DBL_MAX, "largest double"},
        Accepted{"4e-320", 4e-320, "subnormal"},
        Accepted{"1e-400", 0.0, "below the subnormals: zero without error"},
        Accepted{"-1e-400", -0.0, "negative underflow keeps the sign"},
        Accepted{"1e-499", 0.0, "smallest exponent the digit limit allows in three digits"},
        Accepted{"0.000000000000000000000000000000000000001e-4999", 0.0, "underflow beyond the extended range"},
        Accepted{"1e00003", 1000.0, "leading exponent zeros"}));

struct Rejected {
  const char* text;
  const char* edge;
};

class ParseRejects : public ::testing::TestWithParam<Rejected> {};

TEST_P(ParseRejects, WithTheConversionErrorNamingTheWholeText) {
  const Rejected& c = GetParam();
  try {
    ParseCoordinate(c.text);
    ADD_FAILURE() << c.edge << ": '" << c.text << "' was accepted";
  } catch (const ConversionError& e) {
    EXPECT_EQ(test::U8(e.what()), "'" + std::string(c.text) + "' ist kein gültiger Gleitkommawert") << c.edge;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseRejects,
    ::testing::Values(
        Rejected{"8,5", "comma as decimal separator"},
        Rejected{"", "empty text"},
        Rejected{" ", "a single blank"},
        Rejected{"- 5", "blank after the sign"},
        Rejected{"e3", "exponent without mantissa"},
        Rejected{"8.5x", "trailing letter"},
        Rejected{"\t8.5", "tab is no blank"},
        Rejected{"8.5\t", "trailing tab"},
        Rejected{"1 e5", "blank before the exponent"},
        Rejected{"8 5", "blank inside the number"},
        Rejected{"8.5.1", "second separator"},
        Rejected{"1,000", "thousands separator"},
        Rejected{"++1", "two signs"},
        Rejected{"+", "sign alone"},
        Rejected{"INF", "infinity word"},
        Rejected{"NAN", "NaN word"},
        Rejected{"0x10", "hexadecimal"},
        Rejected{"1e5000", "fourth exponent digit is not taken once the exponent reached 500"},
        Rejected{"1e-5000", "the same for a negative exponent"},
        Rejected{"1e4999", "beyond the extended range"},
        Rejected{"1.19e4932", "just beyond the extended range"}));

TEST(ParseCoordinate, RejectsAZeroByteAndShowsItAsAQuestionMark) {
  std::string text("8.5\0x", 5);
  try {
    ParseCoordinate(text);
    FAIL() << "accepted";
  } catch (const ConversionError& e) {
    EXPECT_EQ(test::U8(e.what()), "'8.5?x' ist kein gültiger Gleitkommawert");
  }
}

TEST(ParseCoordinate, NumbersBeyondTheDoubleRangeOverflow) {
  for (const char* text : {"1e400", "1e500", "1.8e308", "-1.8e308", "1e0499", "0.1e4932", "1.18e4932"}) {
    try {
      ParseCoordinate(text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const FloatOverflowError& e) {
      EXPECT_EQ(test::U8(e.what()), "Gleitkommaüberlauf") << text;
    }
  }
}

// Seeded round trip: the shortest text of a random double, dressed with the
// optional blanks and plus sign, reads back bit for bit.
TEST(ParseCoordinate, RandomDoublesRoundTripBitForBit) {
  std::mt19937_64 rng(20261216);
  for (int i = 0; i < 20000; ++i) {
    double v = std::bit_cast<double>(rng());
    if (!std::isfinite(v)) continue;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string text(buf, r.ptr);
    if (i % 3 == 0 && text[0] != '-') text = "+" + text;
    if (i % 5 == 0) text = "  " + text + " ";
    double back = ParseCoordinate(text);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(back)) << text;
  }
}

}  // namespace
}  // namespace poi
