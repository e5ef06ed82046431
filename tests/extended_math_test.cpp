// The extended-precision tangent, logarithm, exponential and arctangent
// against values computed with MPFR and rounded to the nearest 80-bit number
// (tools/extended_math/make_cases: "edges" for the tables below, "sweep" for
// extended_math_sweep.h). The results must match bit for bit: they end up in
// the files we write, so a change in any last bit is a change of those files.

#include "geo/extended_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>

#include "extended_math_sweep.h"

namespace poi {
namespace {

// "%La" prints the value in hexadecimal, so a failure shows the exact bits that differ.
std::string Hex(long double x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%La", x);
  return buf;
}

// Equal bits as far as a test can see them: equal values with equal signs,
// or both NaN.
bool SameValue(long double a, long double b) {
  // NaN never equals itself, so it is handled apart, and signbit tells +0 from -0, which compare
  // equal.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

struct Accept {
  // One probe: an argument, the exact result expected for it, and a label shown on failure.
  long double x;
  long double expected;
  const char* edge;
};

using Function = long double (*)(long double);

// Adapts ExtendedTan to the common function type. Narrowing loses nothing because every tangent
// argument holds a double value.
long double Tan(long double a) { return ExtendedTan(static_cast<double>(a)); }  // the arguments are doubles

// Runs f on each case and reports argument, result and expectation in hexadecimal. It goes on
// after a mismatch, so every failing case shows.
void ExpectAll(Function f, const Accept* cases, std::size_t count) {
  for (std::size_t n = 0; n < count; ++n) {
    const Accept& c = cases[n];
    const long double y = f(c.x);
    EXPECT_TRUE(SameValue(y, c.expected))
        << c.edge << ": f(" << Hex(c.x) << ") = " << Hex(y) << ", expected " << Hex(c.expected);
  }
}

// Deduces the array length, so a table can be passed by name.
template <std::size_t N>
void ExpectAll(Function f, const Accept (&cases)[N]) {
  ExpectAll(f, cases, N);
}

// Tangent arguments sit on either side of pi/4, pi/2, 3pi/4 and pi, on and between table points,
// and at huge latitudes. The neighbouring doubles around these points fall into different branches
// of the reduction.
constexpr Accept kTanCases[] = {
    {0x1p-1022, 0x8p-1025L, "smallest normal double"},
    {0x1p-40, 0x8p-43L, "small: the cube is below the last bit"},
    {0x1.fffffffffffffp-8, 0x8.000aaabbbbd71dap-10L, "just below the first table point's interval"},
    {0x1p-1, 0x8.bda7adf9a3a5219p-4L, "on a table point"},
    {0x1.08p-2, 0x8.70124a46d64f757p-5L, "halfway between two table points"},
    {0x1.921fb54442d18p-1, 0xf.ffffffffffffb96p-4L, "latitude 0: the double below pi/4"},
    {0x1.921fb54442d19p-1, 0x8.0000000000005cbp-3L, "the double above pi/4: cotangent side"},
    {0x1.38c35418a5bf6p+0, 0xa.fd6ab87c396b465p-2L, "latitude 50"},
    {0x1.2bd8645f6p-27, 0x9.5ec322fb0000112p-30L, "latitude -89.999999"},
    {0x1.921fb54442d18p+0, 0xe.814b3e18e6da706p+50L, "latitude 90: the double below pi/2"},
    {0x1.921fb54442d19p+0, -0xb.0bd0aa4a3b3d024p+49L, "the double above pi/2"},
    {0x1.2d97c7f3321d2p+1, -0x8.00000000000069ep-3L, "the double below 3pi/4: last of the short reduction"},
    {0x1.2d97c7f3321d3p+1, -0xf.fffffffffffcd3dp-4L, "the double above 3pi/4: first of the long reduction"},
    {0x1.921fb54442d18p+1, -0x8.d313198a2e03707p-56L, "the double below pi"},
    {0x1.aafe6d51317bbp+989, -0x8.ed21a649297d36ap-2L, "latitude 1e300: a negative tangent"},
    {-0x1.aafe6d51317bbp+989, 0x8.ed21a649297d36ap-2L, "latitude -1e300: a positive tangent"},
    {0x1.9p+6, -0x9.653a6b15ae9bd7dp-4L, "100"},
    {0x1.0f0cf064dd592p+73, -0xd.07bce0db592bba5p-3L, "1e22"},
    {0x1.6ac5b262ca1ffp+849, -0xe.cdd4d3cbab1ad1dp+57L, "the double nearest a multiple of pi/2"},
    {0x1.fffffffffffffp+1023, -0xa.29867f394a41dc7p-11L, "largest double"},
    {-0x1p+0, -0xc.75922e5f71d2dc5p-3L, "negative"},
};

// Log cases straddle 1, sqrt 2 and the table intervals, and reach both ends of the 80-bit range,
// down to the smallest subnormal.
constexpr Accept kLogCases[] = {
    {0x8.000000000000001p-3L, 0xf.fffffffffffffffp-67L, "next above 1"},
    {0xf.fffffffffffffffp-4L, -0x8p-67L, "next below 1"},
    {0x8.08p-3L, 0xf.f805515885e025p-12L, "tie between the first two table intervals"},
    {0x8p-2L, 0xb.17217f7d1cf79acp-4L, "2"},
    {0x8p-4L, -0xb.17217f7d1cf79acp-4L, "1/2"},
    {0xb.504f333f9de6484p-3L, 0xb.17217f7d1cf79abp-5L, "below sqrt 2: the upper half"},
    {0xb.504f333f9de6485p-3L, 0xb.17217f7d1cf79aep-5L, "above sqrt 2: the lower half"},
    {0xa.df85458a2bb4a9bp-2L, 0x8p-3L, "e"},
    {0xap+0L, 0x9.35d8dddaaa8ac17p-2L, "10"},
    {0xe.814b3e18e6da706p+50L, 0x9.553d21c2442a3f4p+2L, "tan at latitude 90"},
    {0xf.fffffffffffffffp+16380L, 0xb.17217f7d1cf79acp+10L, "largest"},
    {0x8p-16385L, -0xb.16c8c671210eb3p+10L, "smallest normal"},
    {0x0.000000000000001p-16385L, -0xb.21b38b6aa03736cp+10L, "smallest subnormal"},
};

// Exp cases run from arguments too small to move the result off 1 up to results near the largest
// and the smallest normal 80-bit numbers.
constexpr Accept kExpCases[] = {
    {0x8p-73L, 0x8p-3L, "tiny: rounds to 1"},
    {-0x8p-73L, 0x8p-3L, "tiny negative: rounds to 1"},
    {0x8p-3L, 0xa.df85458a2bb4a9bp-2L, "1"},
    {-0x8p-3L, 0xb.c5ab1b16779be35p-5L, "-1"},
    {0xb.17217f7d1cf79acp-4L, 0x8p-2L, "ln 2"},
    {0x8p-4L, 0xd.3094c70f034de4cp-3L, "1/2"},
    {0xc.90fdaa22168cp-2L, 0xb.92023758499c695p+1L, "northing 20,015 km"},
    {-0xc.90fdaa22168cp-2L, 0xb.10113dacc77cca5p-8L, "northing -20,015 km"},
    {0xb.17217f7d1cf78p+6L, 0xf.ffffffffff950d8p+1020L, "ln of the largest double"},
    {0xb.18p+6L, 0x9.f10d232283fca5p+1021L, "710: beyond the doubles"},
    {0xb.172p+10L, 0xf.a13dba329dd768dp+16380L, "near the largest"},
    {-0xb.16cp+10L, 0x9.2cf78ab801959c5p-16385L, "near the smallest normal"},
};

// Atan cases cross table points, 1, and the points beyond which no table is used, up to the
// largest double.
constexpr Accept kAtanCases[] = {
    {0x8p-43L, 0x8p-43L, "small: the cube is below the last bit"},
    {0x8p-10L, 0xf.ffeaaadddd4b968p-11L, "tie between the first two table points"},
    {0x8p-9L, 0xf.ffaaadddb94d5bcp-10L, "on a table point"},
    {0x8p-4L, 0xe.d63382b0dda7b45p-5L, "1/2"},
    {0x8p-3L, 0xc.90fdaa22168c235p-4L, "1: pi/4"},
    {0x8.000000000000001p-3L, 0xc.90fdaa22168c236p-4L, "next above 1"},
    {0xf.fffffffffffffffp-4L, 0xc.90fdaa22168c234p-4L, "next below 1"},
    {0xa.df85458a2bb4a9bp-2L, 0x9.bf0b1b9299c46f4p-3L, "e"},
    {0xb.92023758499c872p+1L, 0xc.388b3699e3f3f93p-3L, "e^pi: a northing of 20,015 km"},
    {0x8p+4L, 0xc.80fdbf7738aed7bp-3L, "128: last table point above 1"},
    {0x8.1p+4L, 0xc.811d7f7836082cfp-3L, "129: beyond the table"},
    {0xf.fffffffffffffffp+60L, 0xc.90fdaa22168c234p-3L, "next below 2^64"},
    {0x8p+61L, 0xc.90fdaa22168c234p-3L, "2^64: no table"},
    {0xf.ffffffffffff8p+1020L, 0xc.90fdaa22168c235p-3L, "largest double"},
    {-0x8p-2L, -0x8.db70c975df22363p-3L, "negative"},
};

// Every result must equal the expected one exactly, sign included, as SameValue compares.
TEST(ExtendedMath, EdgesGiveTheNearestValue) {
  ExpectAll(Tan, kTanCases);
  ExpectAll(ExtendedLog, kLogCases);
  ExpectAll(ExtendedExp, kExpCases);
  ExpectAll(ExtendedAtan, kAtanCases);
}

// One argument in every interval of every table: a wrong table entry shows.
TEST(ExtendedMath, EveryTableIntervalGivesTheNearestValue) {
  // Works like ExpectAll but over the generated sweep tables, whose entries carry no labels, so
  // the function name goes into the message instead.
  const auto check = [](Function f, const extended_sweep::Case* cases, std::size_t count, const char* name) {
    for (std::size_t n = 0; n < count; ++n) {
      const long double y = f(cases[n].x);
      EXPECT_TRUE(SameValue(y, cases[n].expected))
          << name << "(" << Hex(cases[n].x) << ") = " << Hex(y) << ", expected " << Hex(cases[n].expected);
    }
  };
  check(Tan, extended_sweep::kTan, std::size(extended_sweep::kTan), "tan");
  check(ExtendedLog, extended_sweep::kLog, std::size(extended_sweep::kLog), "log");
  check(ExtendedExp, extended_sweep::kExp, std::size(extended_sweep::kExp), "exp");
  check(ExtendedAtan, extended_sweep::kAtan, std::size(extended_sweep::kAtan), "atan");
}

// Infinity and a quiet NaN in long double, used by the special-value tables.
constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kHalfPi = 0xc.90fdaa22168c235p-3L;  // nearest to pi/2

// NaN passes through, infinite tangent arguments give NaN, and zeros keep their sign.
constexpr Accept kTanSpecial[] = {
    {kNaN, kNaN, "NaN"},
    {kInf, kNaN, "+infinity"},
    {-kInf, kNaN, "-infinity"},
    {0.0L, 0.0L, "+0"},
    {-0.0L, -0.0L, "-0 keeps its sign"},
};

// Log of either zero is -infinity, of any negative number NaN, and of exactly 1 a positive zero.
constexpr Accept kLogSpecial[] = {
    {kNaN, kNaN, "NaN"},
    {-1, kNaN, "negative"},
    {-kInf, kNaN, "-infinity"},
    {0.0L, -kInf, "+0"},
    {-0.0L, -kInf, "-0"},
    {kInf, kInf, "+infinity"},
    {1, 0.0L, "1 gives +0"},
};

// Exp overflows to +infinity just beyond the largest result and underflows to +0 below the
// smallest subnormal. Both zeros give exactly 1.
constexpr Accept kExpSpecial[] = {
    {kNaN, kNaN, "NaN"},
    {kInf, kInf, "+infinity"},
    {-kInf, 0.0L, "-infinity"},
    {0.0L, 1, "+0"},
    {-0.0L, 1, "-0"},
    {11356.6L, kInf, "just beyond the largest value"},
    {11357.5L, kInf, "beyond the first cut-off"},
    {1e300L, kInf, "far beyond"},
    {-11400.5L, 0.0L, "below the smallest subnormal"},
    {-1e300L, 0.0L, "far below"},
};

// Atan keeps the sign of zero and of infinity, so ±infinity gives ±kHalfPi.
constexpr Accept kAtanSpecial[] = {
    {kNaN, kNaN, "NaN"},
    {kInf, kHalfPi, "+infinity"},
    {-kInf, -kHalfPi, "-infinity"},
    {0.0L, 0.0L, "+0"},
    {-0.0L, -0.0L, "-0 keeps its sign"},
};

TEST(ExtendedMath, SpecialValuesAsTheCLibraryGivesThem) {
  ExpectAll(Tan, kTanSpecial);
  ExpectAll(ExtendedLog, kLogSpecial);
  ExpectAll(ExtendedExp, kExpSpecial);
  ExpectAll(ExtendedAtan, kAtanSpecial);
}

// Below the normal range the result is rounded twice, to 64 bits and then to
// the subnormal's fewer bits, so it may be one unit off the nearest.
constexpr Accept kExpSubnormal[] = {
    {-0xb.18p+10L, 0x0.0fd3c45ac0e26c5p-16385L, "subnormal"},
    {-0xb.1f8p+10L, 0x0.000000000001a0ep-16385L, "subnormal, 13 bits"},
    {-0xb.21cp+10L, 0x0.000000000000001p-16385L, "the smallest subnormal"},
};

TEST(ExtendedMath, SubnormalExpResultsAreWithinOneUnit) {
  // One unit is the smallest subnormal, the spacing between all subnormal values.
  const long double unit = std::numeric_limits<long double>::denorm_min();
  for (const Accept& c : kExpSubnormal) {
    const long double y = ExtendedExp(c.x);
    // Subtracting the smaller from the larger value gives the distance without a sign, and it must
    // not exceed one unit.
    EXPECT_LE(y > c.expected ? y - c.expected : c.expected - y, unit) << c.edge << ": " << Hex(y);
  }
}

}  // namespace
}  // namespace poi
