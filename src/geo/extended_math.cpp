#include "geo/extended_math.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "geo/extended_math_tables.h"

// The method is the same for all four functions: a table turns the argument
// into a small remainder, a short polynomial evaluates the function there,
// and the pieces are added so that only the smallest ones carry rounding
// errors. Values that must be kept to more than 64 bits are pairs hi + lo,
// handled with the exact sums and products of Dekker and Knuth. These need
// every operation rounded once to the 64-bit significand: no fused
// multiply-add (the file is compiled with -ffp-contract=off) and the x87 unit
// in extended precision, as it is on Linux and with MinGW-w64.
//
// Table indices and powers of two are worked out in double arithmetic and
// integers, which run beside the x87 unit and pass doubles to it quickly.
// Polynomials are evaluated in Estrin's order, which shortens the chain of
// dependent operations; their small coefficients are doubles where the
// error that brings stays far below the last bit.

namespace poi {
namespace {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "needs the x87 80-bit extended type");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384, "needs the x87 80-bit extended type");

using extended_tables::Entry;
using extended_tables::Pair;

// --- The 80-bit format: 64-bit significand with its leading bit, then sign
// and 15-bit exponent, little-endian, on Linux and Windows alike.

struct Fields {
  std::uint64_t significand;
  std::uint16_t signExponent;
};

constexpr int kExponentBias = 16383;

Fields FieldsOf(Extended x) {
  Fields f;
  std::memcpy(&f.significand, &x, sizeof f.significand);
  std::memcpy(&f.signExponent, reinterpret_cast<const unsigned char*>(&x) + 8, sizeof f.signExponent);
  return f;
}

Extended FromFields(std::uint64_t significand, int signExponent) {
  Extended x = 0;
  const auto se = static_cast<std::uint16_t>(signExponent);
  std::memcpy(&x, &significand, sizeof significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &se, sizeof se);
  return x;
}

// 2^n for a normal power, -16382 <= n <= 16383.
Extended WidePowerOfTwo(int n) { return FromFields(std::uint64_t{1} << 63, n + kExponentBias); }

// --- Quick steps in doubles.

// 2^n for -1022 <= n <= 1023.
double PowerOfTwo(int n) { return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52); }

// An integer nearest x, |x| < 2^30, as an int and as a double. The caller
// rounds its argument to a double first, so within 2^-53 |x| of a half either
// neighbour may come; every caller allows that.
struct Nearby {
  int value;
  double asDouble;
};

Nearby NearbyInteger(double x) {
  constexpr double kShift = 0x1.8p52;  // adding it leaves the integer in the low bits
  const double shifted = x + kShift;
  return {static_cast<int>(std::bit_cast<std::int64_t>(shifted) - std::bit_cast<std::int64_t>(kShift)),
          shifted - kShift};
}

// The integer nearest x, |x| < 2^30, ties to even, as an extended value and
// as an int. Rounded in the x87 unit, where x already is; the int, wanted
// only for a table's address, follows on the side.
struct Nearest {
  Extended asExtended;
  int value;
};

Nearest NearestInteger(Extended x) {
  constexpr double kShift = 0x1.8p63;  // adding it rounds to an integer
  const Extended n = (x + kShift) - kShift;
  return {n, static_cast<int>(static_cast<double>(n))};
}

// --- Exact sums and products.

// a + b exactly, when |a| >= |b| or a is 0.
Pair FastTwoSum(Extended a, Extended b) {
  const Extended s = a + b;
  return {s, b - (s - a)};
}

// a + b exactly, for any order of magnitude.
Pair TwoSum(Extended a, Extended b) {
  const Extended s = a + b;
  const Extended bPart = s - a;
  return {s, (a - (s - bPart)) + (b - bPart)};
}

// a as 32 high bits plus the rest (Veltkamp).
Pair Split(Extended a) {
  const Extended g = a * 4294967297.0L;  // 2^32 + 1
  const Extended hi = g - (g - a);
  return {hi, a - hi};
}

// a * b exactly (Dekker), barring overflow and underflow.
Pair TwoProduct(Extended a, Extended b) {
  const Extended p = a * b;
  const Pair x = Split(a);
  const Pair y = Split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

// n / d as q + rest, q the quotient cut to 32 bits. Then q * d.hi is exact
// as q * (32 high bits of d.hi) + q * (the rest), so the remainder, whose
// first difference is exact, is found without splitting q; the rest, about
// 2^-31 of q, follows from it to far below q's last bit. The pair is not
// normalized. Both arguments must be (|lo| at most about an ulp of hi): the
// rest is divided by d.hi alone.
Pair Quotient(Pair n, Pair d) {
  const Extended inverse = 1 / d.hi;
  const Pair ds = Split(d.hi);
  const Extended q = Split(n.hi * inverse).hi;
  const Extended remainder = (((n.hi - q * ds.hi) - q * ds.lo) + n.lo) - q * d.lo;
  return {q, remainder * inverse};
}

Extended Rounded(Pair v) { return v.hi + v.lo; }

Pair Normalized(Pair v) { return FastTwoSum(v.hi, v.lo); }

// --- Tangent.

// Reduces a double x >= 3pi/4 modulo pi/2 (Payne and Hanek): x * 2/pi is
// formed exactly in integers from the bits of 2/pi that matter, its integer
// part's parity is kept and its fraction, at most 1/2 in size, is turned
// back into radians. The fraction keeps 128 significant bits; a double comes
// no closer than 2^-62 to a multiple of pi/2, so that is ample.
struct U128 {
  std::uint64_t hi;
  std::uint64_t lo;
};

U128 Multiply(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

struct Reduced {
  Pair r;    // x - k pi/2, |r| <= pi/4
  bool odd;  // k is odd
};

Reduced ReduceLarge(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t m = (bits & 0xFFFFFFFFFFFFFu) | (std::uint64_t{1} << 52);
  const int e = static_cast<int>(bits >> 52) - 1075;  // x = m * 2^e, -51 <= e <= 971
  // Words before w0 give even multiples of pi/2 and are left out; the four
  // words from w0 on hold the integer part's last bit and 192 bits more.
  const int w0 = e > 0 ? (e + 63) / 64 - 1 : 0;
  std::uint64_t p[6] = {};
  std::uint64_t carry = 0;
  for (int i = 0; i < 4; ++i) {
    const U128 t = Multiply(m, extended_tables::kTwoOverPi[w0 + 3 - i]);
    p[i] = t.lo + carry;
    carry = t.hi + (p[i] < t.lo ? 1 : 0);
  }
  p[4] = carry;
  // x * 2/pi = p * 2^-point, as far as the words reach.
  const int point = 64 * (w0 + 4) - e;
  const auto bitsAt = [&p](int pos) {  // p's bits pos + 63 .. pos
    const int word = pos >> 6, shift = pos & 63;
    return shift == 0 ? p[word] : (p[word] >> shift) | (p[word + 1] << (64 - shift));
  };
  bool odd = (bitsAt(point) & 1) != 0;
  std::uint64_t f[3] = {bitsAt(point - 64), bitsAt(point - 128), bitsAt(point - 192)};
  const bool negative = (f[0] >> 63) != 0;  // fraction >= 1/2: round k up, take 1 - fraction
  if (negative) {
    odd = !odd;
    f[2] = ~f[2] + 1;
    f[1] = ~f[1] + (f[2] == 0 ? 1 : 0);
    f[0] = ~f[0] + (f[2] == 0 && f[1] == 0 ? 1 : 0);
  }
  int zeros = 0;
  for (int n = 0; n < 2 && f[0] == 0; ++n) {
    f[0] = f[1];
    f[1] = f[2];
    f[2] = 0;
    zeros += 64;
  }
  if (f[0] == 0) return {{0, 0}, odd};  // a multiple of pi/2 to 192 bits: no double is
  const int shift = std::countl_zero(f[0]);
  if (shift > 0) {
    f[0] = (f[0] << shift) | (f[1] >> (64 - shift));
    f[1] = (f[1] << shift) | (f[2] >> (64 - shift));
  }
  zeros += shift;
  const Extended fHi = static_cast<Extended>(f[0]) * PowerOfTwo(-64 - zeros);
  const Extended fLo = static_cast<Extended>(f[1]) * PowerOfTwo(-128 - zeros);
  const Pair product = TwoProduct(fHi, extended_tables::kHalfPi.hi);
  Pair r = FastTwoSum(product.hi, product.lo + fHi * extended_tables::kHalfPi.lo + fLo * extended_tables::kHalfPi.hi);
  if (negative) r = {-r.hi, -r.lo};
  return {r, odd};
}

// tan(r), or cot(r) when cotangent is set, for 0 <= r <= pi/4 (r = hi + lo):
// with c = j/64 the nearest table point and t = tan(r - c),
//   tan(r) = (tan c + t) / (1 - t tan c).
Extended TanOfReduced(Pair r, bool cotangent) {
  const Nearest j = NearestInteger(r.hi * 64);
  const Extended s = r.hi - j.asExtended * 0x1p-6L;  // exact, |s| <= 1/128
  const Extended s2 = s * s;
  // tan s = s + s^3 (1/3 + 2/15 s^2 + 17/315 s^4 + 62/2835 s^6) to 2^-70.
  const Extended tail =
      r.lo + s * s2 * ((1.0L / 3 + s2 * (2.0 / 15)) + (s2 * s2) * (17.0 / 315 + s2 * (62.0 / 2835)));
  if (j.value == 0) {
    if (!cotangent) return s + tail;
    return Rounded(Quotient({1, 0}, FastTwoSum(s, tail)));
  }
  const Entry& c = extended_tables::kTanTable[j.value];
  const Pair sum = FastTwoSum(c.hi, s);
  const Pair numerator = FastTwoSum(sum.hi, sum.lo + (c.lo + tail));
  const Pair product = TwoProduct(c.hi, s);
  const Pair one = FastTwoSum(1, -product.hi);
  const Pair denominator = FastTwoSum(one.hi, one.lo - (product.lo + c.hi * tail + c.lo * s));
  return Rounded(cotangent ? Quotient(denominator, numerator) : Quotient(numerator, denominator));
}

// --- Arctangent.

// z^3 (-1/3 + z^2/5 - z^4/7 + z^6/9): atan z - z to 2^-70 for |z| <= 1/128.
Extended AtanTail(Extended z) {
  const Extended z2 = z * z;
  return z * z2 * ((-1.0L / 3 + z2 * (1.0 / 5)) + (z2 * z2) * (-1.0 / 7 + z2 * (1.0 / 9)));
}

// 0 <= x <= 1. With c = j/64 the nearest table point,
//   atan x = atan c + atan z,  z = (x - c) / (1 + c x),  |z| <= 1/128.
Extended AtanUpToOne(Extended x) {
  const Nearest j = NearestInteger(x * 64);
  if (j.value == 0) return x + AtanTail(x);
  const Extended c = j.asExtended * 0x1p-6L;
  // 1 + c x as hi + lo: c * xs.hi, c * xs.lo and 1 - hi are exact, and what
  // is rounded in lo is far below its last bit.
  const Pair xs = Split(x);
  const Extended dHi = 1 + c * x;
  const Pair denominator = {dHi, ((1 - dHi) + c * xs.hi) + c * xs.lo};
  const Pair z = Normalized(Quotient({x - c, 0}, denominator));  // x - c exact
  const Entry& a = extended_tables::kAtanTable[j.value];
  const Pair sum = FastTwoSum(a.hi, z.hi);
  return sum.hi + (sum.lo + a.lo + z.lo + AtanTail(z.hi));
}

// x > 1. atan x = pi/2 - atan(1/x), and with c = j/64 nearest to 1/x,
//   atan(1/x) = atan c + atan z,  z = (1 - c x) / (x + c),  |z| <= 1/128.
Extended AtanAboveOne(Extended x) {
  const Pair& halfPi = extended_tables::kHalfPi;
  if (x >= 0x1p64L) return halfPi.hi + (halfPi.lo - 1 / x);  // the next term is below 2^-192
  const Nearby j = NearbyInteger(64 / static_cast<double>(x));
  Pair z;
  if (j.value == 0) {
    z = Normalized(Quotient({1, 0}, {x, 0}));
  } else {
    const double c = j.asDouble * 0x1p-6;
    const Pair xs = Split(x);
    z = Normalized(Quotient(TwoSum(1 - c * xs.hi, -(c * xs.lo)), TwoSum(x, c)));  // 1 - c * xs.hi exact
  }
  const Entry& a = extended_tables::kAtanTable[j.value];
  const Pair rest = FastTwoSum(halfPi.hi, -a.hi);
  const Pair sum = FastTwoSum(rest.hi, -z.hi);
  return sum.hi + ((rest.lo + sum.lo) + (halfPi.lo - a.lo) - (z.lo + AtanTail(z.hi)));
}

// --- Logarithm.

// ln(2^extra * x) for 2^-1021 <= x < 2^1021. With x = 2^e m, sqrt(1/2) <= m <
// sqrt 2 (about: m is read from the double nearest x), and the table's
// inverse nearest 1/m:  ln x = e ln 2 - ln(inverse) + ln(1 + r),
// r = m inverse - 1.
Extended LogInDoubleRange(Extended x, int extra) {
  const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(x));
  int e = static_cast<int>(bits >> 52) - 1023;
  const std::uint64_t fraction = bits & 0xFFFFFFFFFFFFFu;  // m = 1 + fraction / 2^52
  int i;
  if (fraction < 0x6A09E667F3BCDu) {  // m < sqrt 2: i = round((m - 1) 128)
    i = static_cast<int>((fraction + (std::uint64_t{1} << 44)) >> 45);
  } else {  // m / 2 instead: i = round((m / 2 - 1) 128)
    ++e;
    i = static_cast<int>((fraction + (std::uint64_t{1} << 45)) >> 46) - 64;
  }
  const extended_tables::LogEntry& entry = extended_tables::kLogTable[i + 37];
  // The inverse has 12 bits, so with 2^-e it is still an exact double, both
  // halves of x times it are exact, and so is xs.hi * inverse - 1.
  const double inverse = entry.inverse * PowerOfTwo(-e);
  const Pair xs = Split(x);
  const Pair r = TwoSum(xs.hi * inverse - 1, xs.lo * inverse);  // |r| < 2^-7.4
  const Extended s = r.hi;
  const Extended s2 = s * s;
  // ln(1 + s) - s to 2^-75 relative: -s^2/2 + s^3/3 - ... + s^9/9.
  const Extended poly = s2 * (((-0.5L + s * (1.0L / 3)) + s2 * (-0.25 + s * (1.0 / 5))) +
                              (s2 * s2) * ((-1.0 / 6 + s * (1.0 / 7)) + s2 * (-1.0 / 8 + s * (1.0 / 9))));
  const Extended ee = e + extra;
  constexpr auto kLn2High = static_cast<double>(extended_tables::kLn2.hi);  // 49 bits
  // The terms only grow smaller: e ln 2 outweighs any table value, and those
  // outweigh r.
  const Pair head = FastTwoSum(ee * kLn2High, entry.log.hi);
  const Pair sum = FastTwoSum(head.hi, s);
  return sum.hi + (((head.lo + sum.lo) + (ee * extended_tables::kLn2.lo + entry.log.lo)) + (r.lo + poly));
}

}  // namespace

long double ExtendedTan(double a) {
  if (!std::isfinite(a)) return a - a;  // NaN for both infinities
  const bool negative = std::signbit(a);
  const double x = negative ? -a : a;
  Reduced reduced;
  if (x <= extended_tables::kQuarterPi) {
    reduced = {{x, 0}, false};
  } else if (x < extended_tables::kThreeQuarterPi) {
    // x - pi/2.hi is exact; the rest of pi/2 is far smaller than the difference,
    // which is at least 2^-54 for a double.
    reduced = {FastTwoSum(x - extended_tables::kHalfPi.hi, -extended_tables::kHalfPi.lo), true};
  } else {
    reduced = ReduceLarge(x);
  }
  bool flip = negative != reduced.odd;  // tan(-x) = -tan x; tan(r + pi/2) = -cot r
  if (reduced.r.hi < 0) {
    reduced.r = {-reduced.r.hi, -reduced.r.lo};
    flip = !flip;
  }
  const Extended t = TanOfReduced(reduced.r, reduced.odd);
  return flip ? -t : t;
}

long double ExtendedLog(long double x) {
  if (x >= 0x1p-1021L && x < 0x1p1021L) return LogInDoubleRange(x, 0);
  if (std::isnan(x)) return x + x;
  if (x < 0) return std::numeric_limits<Extended>::quiet_NaN();
  if (x == 0) return -std::numeric_limits<Extended>::infinity();
  if (std::isinf(x)) return x;
  // Far from 1: x = 2^e m exactly with 1 <= m < 2.
  Fields f = FieldsOf(x);
  int e = f.signExponent - kExponentBias;
  if (f.signExponent == 0) {  // subnormal
    f = FieldsOf(x * 0x1p64L);
    e = f.signExponent - kExponentBias - 64;
  }
  return LogInDoubleRange(FromFields(f.significand, kExponentBias), e);
}

// x = k ln2/128 + r, |r| <= ln2/256 (and a little), k = 128 q + j:
//   exp x = 2^q * 2^(j/128) * exp r.
long double ExtendedExp(long double x) {
  if (!(x >= -11400 && x <= 11357)) {
    if (std::isnan(x)) return x + x;
    // Beyond ln of the largest value, 11356.52, or below that of half the
    // smallest subnormal, 2^-16446 = e^-11399.5.
    return x > 0 ? std::numeric_limits<Extended>::infinity() : 0;
  }
  const Nearest k = NearestInteger(x * extended_tables::k128OverLn2);
  // x - k * hi is exact: hi has 40 bits, k at most 22, and the difference is
  // a multiple of x's last bit that fits in 64 bits.
  const Extended kk = k.asExtended;
  const Pair r = TwoSum(x - kk * extended_tables::kLn2Over128.hi, -(kk * extended_tables::kLn2Over128.lo));
  const Extended s = r.hi;
  const Extended s2 = s * s;
  // exp(r) - 1 = s + tail, tail = r.lo + s^2 (1/2 + s/6 + ... + s^5/5040) to
  // 2^-83; doubles suffice for the coefficients.
  const Extended tail =
      r.lo + s2 * ((0.5 + s * (1.0 / 6)) + s2 * ((1.0 / 24 + s * (1.0 / 120)) + s2 * (1.0 / 720 + s * (1.0 / 5040))));
  const int j = k.value & 127;
  const int q = (k.value - j) / 128;
  const Entry& t = extended_tables::kExp2Table[j];
  // t (1 + s + tail) with t.hi + t.hi * s exact, so that only terms far below
  // the last bit are rounded before the final sum.
  const Pair ts = TwoProduct(t.hi, s);
  const Pair head = FastTwoSum(t.hi, ts.hi);
  const Extended y = head.hi + (head.lo + ts.lo + t.hi * tail + t.lo * (1 + s));
  if (q >= -1022 && q <= 1023) return y * PowerOfTwo(q);
  // Two factors, each a normal power of two: the product rounds only once,
  // when it overflows or falls below the normal range.
  return y * WidePowerOfTwo(q - q / 2) * WidePowerOfTwo(q / 2);
}

long double ExtendedAtan(long double x) {
  if (std::isnan(x)) return x + x;
  const bool negative = std::signbit(x);
  const Extended ax = negative ? -x : x;
  const Extended result = ax <= 1 ? AtanUpToOne(ax) : AtanAboveOne(ax);
  return negative ? -result : result;
}

}  // namespace poi
