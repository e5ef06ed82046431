// Prints the expected results of tests/extended_math_test.cpp: each
// function's value, computed with MPFR and rounded to the nearest 80-bit
// number, at named edge cases and at one random argument in every interval
// of the tables in src/geo/extended_math_tables.h.
//
//   make_cases edges    the named cases, for the test's tables
//   make_cases sweep    tests/extended_math_sweep.h

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "reference.h"

using mathtools::Big;
using mathtools::Function;
using mathtools::Literal;

namespace {

// Same steps as the projection's a = pi * lat / 360 + pi / 4.
double ProjectionAngle(double latitude) {
  // kPi is a long double, so the product, the division by 360.0f (converted up) and the sum are
  // all done in 80 bits. Only the final cast rounds to double. For latitude 0 that gives the
  // double the label in Edges calls "below pi/4".
  constexpr long double kPi = 3.1415926535897932385L;
  return static_cast<double>(kPi * latitude / 360.0f + kPi / 4);
}

// The doubles next to an MPFR value.
double DoubleBelow(const Big& v) { return mpfr_get_d(v.get(), MPFR_RNDD); }
// MPFR_RNDD and MPFR_RNDU give the largest double not above v and the smallest not below it. For
// an irrational v such as pi/4, these are its two neighbours.
double DoubleAbove(const Big& v) { return mpfr_get_d(v.get(), MPFR_RNDU); }

// Computes pi * num / den at Big's precision with two roundings. The later rounding to a double
// through DoubleBelow or DoubleAbove is far coarser than those two roundings.
Big PiTimes(long num, long den) {
  Big v = mathtools::Pi();
  mpfr_mul_si(v.get(), v.get(), num, MPFR_RNDN);
  mpfr_div_si(v.get(), v.get(), den, MPFR_RNDN);
  return v;
}

// Tan takes a double, so its argument is printed with %a, an exact hexadecimal double. Every Tan
// argument passed to Edge is a double value, so the cast loses nothing. The other functions take
// long double and go through Literal.
std::string Arg(Function f, long double x) {
  if (f == Function::Tan) {  // a double
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(x));
    return buf;
  }
  return Literal(x);
}

void Edge(Function f, long double x, const char* edge) {
  // Prints one row {argument, expected, "edge"}. The expected value is MPFR's exact result at x
  // rounded to the nearest 80-bit number.
  std::printf("    {%s, %s, \"%s\"},\n", Arg(f, x).c_str(), Literal(mathtools::Exact(f, x).Nearest()).c_str(), edge);
}

void Edges() {
  std::printf("// tan\n");
  const Function t = Function::Tan;
  Edge(t, 0x1p-1022, "smallest normal double");
  Edge(t, 0x1p-40, "small: the cube is below the last bit");
  Edge(t, 0x1.fffffffffffffp-8, "just below the first table point's interval");
  Edge(t, 0.5, "on a table point");
  Edge(t, 33.0 / 128, "halfway between two table points");
  Edge(t, ProjectionAngle(0), "latitude 0: the double below pi/4");
  Edge(t, DoubleAbove(PiTimes(1, 4)), "the double above pi/4: cotangent side");
  Edge(t, ProjectionAngle(50), "latitude 50");
  Edge(t, ProjectionAngle(-89.999999), "latitude -89.999999");
  Edge(t, ProjectionAngle(90), "latitude 90: the double below pi/2");
  Edge(t, DoubleAbove(PiTimes(1, 2)), "the double above pi/2");
  Edge(t, DoubleBelow(PiTimes(3, 4)), "the double below 3pi/4: last of the short reduction");
  Edge(t, DoubleAbove(PiTimes(3, 4)), "the double above 3pi/4: first of the long reduction");
  Edge(t, DoubleBelow(mathtools::Pi()), "the double below pi");
  Edge(t, ProjectionAngle(1e300), "latitude 1e300: a negative tangent");
  Edge(t, ProjectionAngle(-1e300), "latitude -1e300: a positive tangent");
  Edge(t, 100, "100");
  Edge(t, 1e22, "1e22");
  Edge(t, 0x1.6ac5b262ca1ffp+849, "the double nearest a multiple of pi/2");
  Edge(t, DBL_MAX, "largest double");
  Edge(t, -1, "negative");
  std::printf("// log\n");
  const Function l = Function::Log;
  Edge(l, 1 + 0x1p-63L, "next above 1");
  Edge(l, 1 - 0x1p-64L, "next below 1");
  // 1 + 1/256 lies exactly midway between the points 1 and 1 + 1/128, so the choice of interval
  // meets a tie.
  Edge(l, 1 + 0.5L / 128, "tie between the first two table intervals");
  Edge(l, 2, "2");
  Edge(l, 0.5L, "1/2");
  Edge(l, 0xb.504f333f9de6484p-3L, "below sqrt 2: the upper half");
  Edge(l, 0xb.504f333f9de6485p-3L, "above sqrt 2: the lower half");
  Edge(l, 0xa.df85458a2bb4a9bp-2L, "e");
  Edge(l, 10, "10");
  Edge(l, 0xe.814b3e18e6da706p+50L, "tan at latitude 90");
  Edge(l, LDBL_MAX, "largest");
  Edge(l, 0x1p-16382L, "smallest normal");
  Edge(l, 0x1p-16445L, "smallest subnormal");
  std::printf("// exp\n");
  const Function e = Function::Exp;
  Edge(e, 0x1p-70L, "tiny: rounds to 1");
  Edge(e, -0x1p-70L, "tiny negative: rounds to 1");
  Edge(e, 1, "1");
  Edge(e, -1, "-1");
  Edge(e, 0xb.17217f7d1cf79acp-4L, "ln 2");
  Edge(e, 0.5L, "1/2");
  Edge(e, 3.14159265358979311600L, "northing 20,015 km");
  Edge(e, -3.14159265358979311600L, "northing -20,015 km");
  Edge(e, 0x1.62e42fefa39efp+9L, "ln of the largest double");
  // exp(710) is above the largest double, which is about e^709.78, but well inside the 80-bit
  // range.
  Edge(e, 710, "710: beyond the doubles");
  Edge(e, 11356.5L, "near the largest");
  Edge(e, -11355, "near the smallest normal");
  std::printf("// exp below the normal range\n");
  Edge(e, -11360, "subnormal");
  Edge(e, -11390, "subnormal, 13 bits");
  Edge(e, -11399, "the smallest subnormal");
  std::printf("// atan\n");
  const Function a = Function::Atan;
  Edge(a, 0x1p-40L, "small: the cube is below the last bit");
  // 1/128 is exactly midway between the table points 0 and 1/64.
  Edge(a, 1.0L / 128, "tie between the first two table points");
  Edge(a, 1.0L / 64, "on a table point");
  Edge(a, 0.5L, "1/2");
  Edge(a, 1, "1: pi/4");
  Edge(a, 1 + 0x1p-63L, "next above 1");
  Edge(a, 1 - 0x1p-64L, "next below 1");
  Edge(a, 0xa.df85458a2bb4a9bp-2L, "e");
  Edge(a, 23.140692632779267L, "e^pi: a northing of 20,015 km");
  Edge(a, 128, "128: last table point above 1");
  Edge(a, 129, "129: beyond the table");
  Edge(a, 0xf.fffffffffffffffp+60L, "next below 2^64");
  Edge(a, 0x1p64L, "2^64: no table");
  Edge(a, DBL_MAX, "largest double");
  Edge(a, -2, "negative");
}

// One random argument in each interval of a table.
void Sweep() {
  // The fixed seed makes every run print the same header.
  std::mt19937_64 g(4711);
  const auto uniform = [&g](long double lo, long double hi) {
    // g() * 2^-64 lies in [0, 1), so the result lies in [lo, hi), apart from rounding.
    return lo + (hi - lo) * (static_cast<long double>(g()) * 0x1p-64L);
  };
  const auto print = [](Function f, long double x) {
    std::printf("    {%s, %s},\n", Arg(f, x).c_str(), Literal(mathtools::Exact(f, x).Nearest()).c_str());
  };
  // pi rounded to 80 bits. The tan sweep uses it to clamp r to at most pi/4 and to form pi/2 - r.
  const long double pi = mathtools::Pi().Nearest();
  std::printf(
      "#pragma once\n"
      "// One random argument in every interval of each table of\n"
      "// src/geo/extended_math_tables.h, and the function's value there computed\n"
      "// with MPFR and rounded to the nearest 80-bit number. Written by\n"
      "// tools/extended_math/make_cases sweep; regenerate rather than edit.\n\n"
      "namespace poi::extended_sweep {\n\n"
      "struct Case {\n  long double x;\n  long double expected;\n};\n\n");
  std::printf("// tan at r and at pi/2 - r (its cotangent) for r near j/64, j = 0 .. 50;\n"
              "// then at large arguments.\ninline constexpr Case kTan[] = {\n");
  for (int j = 0; j <= 50; ++j) {
    // The interval of half-width 1/128 around j/64 is clamped to [0, pi/4]. For j = 50 the upper
    // end 50.5/64 = 0.789 exceeds pi/4 = 0.7854, so pi/4 bounds it. Each r is printed once as r
    // and once as pi/2 - r, both cast to double because Tan takes doubles.
    const long double r = uniform(std::max(0.0L, (j - 0.5L) / 64), std::min(pi / 4, (j + 0.5L) / 64));
    print(Function::Tan, static_cast<double>(r));
    print(Function::Tan, static_cast<double>(pi / 2 - r));
  }
  // A mantissa in [1, 2) is scaled by 2^(2 + 50n) for n = 0 .. 19, which gives binary exponents
  // from 2 to 952.
  for (int n = 0; n < 20; ++n) print(Function::Tan, std::ldexp(static_cast<double>(uniform(1, 2)), 2 + 50 * n));
  std::printf("};\n\n// log near 2^e (1 + i/128), i = -37 .. 53.\ninline constexpr Case kLog[] = {\n");
  for (int i = -37; i <= 53; ++i) {
    // The interval around 1 + i/128 is clamped to about [1/sqrt2, sqrt2]. For i = -37 the lower
    // end 1 - 37.5/128 = 0.70703 is raised to 0.70710678, and for i = 53 the upper end 1.41797 is
    // lowered to 1.41421356. A random power of two from 2^-200 to 2^199 then scales m.
    const long double m = uniform(std::max(0.70710678L, 1 + (i - 0.5L) / 128), std::min(1.41421356L, 1 + (i + 0.5L) / 128));
    print(Function::Log, std::ldexp(m, static_cast<int>(g() % 400) - 200));
  }
  std::printf("};\n\n// exp near (128 q + j) ln2 / 128, j = 0 .. 127.\ninline constexpr Case kExp[] = {\n");
  const long double ln2 = std::log(2.0L);
  for (int j = 0; j < 128; ++j) {
    // q runs from -100 to 99, so x = q ln2 + (j + d) ln2/128 with d in [-0.5, 0.5) lands in
    // interval j at a random binary exponent.
    const int q = static_cast<int>(g() % 200) - 100;
    print(Function::Exp, (128 * q + j + uniform(-0.5L, 0.5L)) * ln2 / 128);
  }
  std::printf("};\n\n// atan near j/64 and near 64/j, j = 0 .. 64.\ninline constexpr Case kAtan[] = {\n");
  for (int j = 0; j <= 64; ++j) {
    // x lies around j/64 within [0, 1], and 1/x covers the arguments above 1.
    const long double x = uniform(std::max(0.0L, (j - 0.5L) / 64), std::min(1.0L, (j + 0.5L) / 64));
    print(Function::Atan, x);
    print(Function::Atan, 1 / x);
  }
  std::printf("};\n\n}  // namespace poi::extended_sweep\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument is accepted. Anything else prints the usage and exits with 2, while both
  // valid modes fall off the end of main and return 0.
  if (argc == 2 && std::strcmp(argv[1], "edges") == 0) {
    Edges();
  } else if (argc == 2 && std::strcmp(argv[1], "sweep") == 0) {
    Sweep();
  } else {
    std::fprintf(stderr, "usage: make_cases edges|sweep\n");
    return 2;
  }
}
