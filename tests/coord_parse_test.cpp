/*
 * Tests how ParseCoordinate reads decimal text. Accepted texts must give a double identical bit
 * for bit, and rejected ones throw ConversionError quoting the whole text. Numbers beyond the
 * double range throw FloatOverflowError when the 80-bit extended range would round them to a
 * finite value, and count as no number when it would round them to infinity. A seeded round trip
 * of random doubles checks rounding across the whole range.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ostream>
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

// Bit patterns are compared because EXPECT_EQ on doubles holds -0.0 equal to 0.0.
TEST_P(ParseAccepts, GivesTheNearestDouble) {
  const Accepted& c = GetParam();
  double v = ParseCoordinate(c.text);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(c.value), std::bit_cast<std::uint64_t>(v))
      << c.edge << ": '" << c.text << "' gave " << v;
}

// Only blanks may surround the number. Digits may be missing before or after the separator, and
// "." alone reads as zero. An exponent may lack digits. Underflow gives a zero that keeps its
// sign, with no error.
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

// ADD_FAILURE does not stop the test, so an accepted text is reported and the case ends. The
// message quotes the text exactly, blanks and tabs included.
TEST_P(ParseRejects, WithTheConversionErrorNamingTheWholeText) {
  const Rejected& c = GetParam();
  try {
    ParseCoordinate(c.text);
    ADD_FAILURE() << c.edge << ": '" << c.text << "' was accepted";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' ist kein gültiger Gleitkommawert") << c.edge;
  }
}

// Exponent digits are taken while the value stays below 500. "1e5000" reads 5, 50, 500 and leaves
// its last "0", which rejects the text; "1e4999" reads all four digits and lands beyond the
// extended range.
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
  // The length argument keeps the zero byte inside the string, and the message shows it as '?'.
  std::string text("8.5\0x", 5);
  try {
    ParseCoordinate(text);
    FAIL() << "accepted";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "'8.5?x' ist kein gültiger Gleitkommawert");
  }
}

TEST(ParseCoordinate, NumbersBeyondTheDoubleRangeOverflow) {
  // Each value lies above DBL_MAX yet within the extended range, so each overflows, with a fixed
  // message that does not quote the text.
  for (const char* text : {"1e400", "1e500", "1.8e308", "-1.8e308", "1e0499", "0.1e4932", "1.18e4932"}) {
    try {
      ParseCoordinate(text);
      ADD_FAILURE() << text << " was accepted";
    } catch (const FloatOverflowError& e) {
      EXPECT_EQ(std::string(e.what()), "Gleitkommaüberlauf") << text;
    }
  }
}

// Beyond the double range the verdict hangs on the 80-bit extended range:
// a number that it rounds to a finite value overflows, one that it rounds
// to infinity is no number at all. The border is 2^16384 - 2^16319,
// 1.18973149535723176505351158982948866796625400...e4932, halfway between
// the largest 80-bit value (about 1.18973149535723176502e4932) and 2^16384.
// These verdicts are those of the C library's strtold on Linux; they must be
// the same on every platform.
enum class Beyond { Overflow, NoNumber, Zero };

// text is a std::string because BorderPrefixThen builds texts of 4933 digits.
struct BeyondCase {
  std::string text;
  Beyond verdict;
  const char* edge;
};

// Shows only edge, rather than up to 4933 digits, when a case fails.
void PrintTo(const BeyondCase& c, std::ostream* os) { *os << c.edge; }

// The border's first 44 digits, then zeros or nines up to its 4933 digits.
const std::string kBorderDigits = "11897314953572317650535115898294886679662540";
// 44 border digits and 4889 fill characters make a 4933-digit integer near 1.19e4932. Zeros keep
// it below the border and nines put it above, as the cases expect.
std::string BorderPrefixThen(char fill) { return kBorderDigits + std::string(4933 - kBorderDigits.size(), fill); }

class ParseBeyondTheDoubleRange : public ::testing::TestWithParam<BeyondCase> {};

// A text that parses must give zero, so underflow is the only accepted outcome; verdicts are
// compared as ints so that gtest can print them.
TEST_P(ParseBeyondTheDoubleRange, FollowsTheExtendedRange) {
  const BeyondCase& c = GetParam();
  Beyond verdict;
  try {
    const double v = ParseCoordinate(c.text);
    ASSERT_EQ(v, 0.0) << c.edge << ": a number beyond the double range gave " << v;
    verdict = Beyond::Zero;
  } catch (const FloatOverflowError&) {
    verdict = Beyond::Overflow;
  } catch (const ConversionError&) {
    verdict = Beyond::NoNumber;
  }
  EXPECT_EQ(static_cast<int>(verdict), static_cast<int>(c.verdict)) << c.edge;
}

// Names come from the index, since texts with '.' and '-' cannot be test names. Leading zeros and
// the position of the point change only how the value is written, not the verdict.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseBeyondTheDoubleRange,
    ::testing::Values(
        BeyondCase{"1.79769313486231580793728971405304e308", Beyond::Overflow, "just above the double's halfway point"},
        BeyondCase{"1.18973149535723176502e4932", Beyond::Overflow, "the largest 80-bit value to 21 digits"},
        BeyondCase{"1.18973149535723176503e4932", Beyond::Overflow, "above the largest 80-bit value, rounds to it"},
        BeyondCase{"1.189731495357231765053511589829488667966e4932", Beyond::Overflow, "the border cut short"},
        BeyondCase{"1.189731495357231765053511589829488667967e4932", Beyond::NoNumber, "just above the border"},
        BeyondCase{"1.18973149535723176506e4932", Beyond::NoNumber, "above the border at digit 21"},
        BeyondCase{"-1.18973149535723176505e4932", Beyond::Overflow, "negative, below the border"},
        BeyondCase{"-1.18973149535723176506e4932", Beyond::NoNumber, "negative, above the border"},
        BeyondCase{"118973149535723176505e4912", Beyond::Overflow, "integer digits with an exponent"},
        BeyondCase{"0.000118973149535723176506e4936", Beyond::NoNumber, "leading zeros in the fraction"},
        BeyondCase{"00118973149535723176505.9e4910", Beyond::Overflow, "leading zeros in the integer"},
        BeyondCase{BorderPrefixThen('0'), Beyond::Overflow, "all 4933 digits, below the border"},
        BeyondCase{BorderPrefixThen('9'), Beyond::NoNumber, "all 4933 digits, above the border"},
        BeyondCase{BorderPrefixThen('0') + ".999", Beyond::Overflow, "a fraction after 4933 digits below"},
        BeyondCase{"9.99e4931", Beyond::Overflow, "one digit less in the exponent"},
        BeyondCase{"1e4933", Beyond::NoNumber, "one digit more than the border"},
        BeyondCase{"1e-400", Beyond::Zero, "below the smallest double"},
        BeyondCase{"1e-4999", Beyond::Zero, "beyond the extended range at the small end"},
        BeyondCase{"0.0000000001e-4940", Beyond::Zero, "far below both ranges"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Seeded round trip: the shortest text of a random double, dressed with the
// optional blanks and plus sign, reads back bit for bit.
TEST(ParseCoordinate, RandomDoublesRoundTripBitForBit) {
  // A fixed seed makes every run test the same doubles.
  std::mt19937_64 rng(20261216);
  for (int i = 0; i < 20000; ++i) {
    // Random bit patterns cover every exponent, subnormals and both zeros. Infinities and NaNs are
    // skipped, since their words are rejected.
    double v = std::bit_cast<double>(rng());
    if (!std::isfinite(v)) continue;
    char buf[64];
    // to_chars without a precision writes the shortest text that reads back exactly, so any
    // mismatch lies in the parser.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string text(buf, r.ptr);
    // Every third text gets a plus sign unless it is negative, and every fifth gets blanks around
    // it.
    if (i % 3 == 0 && text[0] != '-') text = "+" + text;
    if (i % 5 == 0) text = "  " + text + " ";
    double back = ParseCoordinate(text);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(back)) << text;
  }
}

}  // namespace
}  // namespace poi
