#include "geo/projection.h"

#include <cmath>
#include <limits>

#include "poi/errors.h"

namespace poi {
namespace {

// Every step is computed in 80-bit extended precision and each marked step
// is rounded to a double, so that the results match files produced by
// earlier versions bit for bit.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "needs the x87 80-bit extended type");

constexpr float kEarthRadius = 6371014.0f;
constexpr float k180 = 180.0f;
constexpr float k360 = 360.0f;
constexpr Extended kPi = 3.1415926535897932385L;
constexpr Extended kQuarterPi = kPi / 4;
constexpr Extended kPiTimesRadius = kPi * 6371014.0L;

// pi/2 as an extended value plus the rest, for reducing a tangent's argument
// without the library's general (and slow) reduction.
constexpr Extended kHalfPiHigh = 0xC.90FDAA22168C235p-3L;
constexpr Extended kHalfPiLow = -2.50827880633416601178e-20L;

// tan in extended precision. Between pi/4 and pi/2, where every northern
// latitude lands, tan(a) = 1/tan(pi/2 - a): pi/2 - a is exact to far below
// the last bit, and the tangent of that needs no further reduction.
Extended Tangent(double a) {
  if (a > kQuarterPi && a < kHalfPiHigh) return 1 / std::tan((kHalfPiHigh - a) + kHalfPiLow);
  return std::tan(Extended(a));
}

// A step's result rounded to a double. A finite operand that gives an
// infinite double has overflowed; infinities and quiet NaNs coming in pass
// on silently, as they do in the hardware.
double Round(Extended v, bool operandsFinite) {
  const double d = static_cast<double>(v);
  if (operandsFinite && std::isinf(d)) throw FloatOverflowError();
  return d;
}

// The invalid operations and divisions by zero that these steps can meet
// are tested where they arise: a tangent of an infinity, the logarithm of a
// negative number or of zero.
Extended CheckedTangent(double a) {
  const Extended t = Tangent(a);
  if (std::isinf(a)) throw FloatInvalidError();
  return t;
}

Extended CheckedLog(Extended t) {
  if (t < 0) throw FloatInvalidError();
  if (t == 0) throw FloatDivideByZeroError();
  return std::log(t);
}

}  // namespace

void LongLatToMercator(PoiRecord& record) {
  const double x0 = record.x();
  const bool xFinite = std::isfinite(x0);
  const double p = Round(Extended(x0) * kEarthRadius * kPi, xFinite);
  record.SetCoord(Coord::X, Round(p / k180, xFinite));

  const double y0 = record.y();
  const bool yFinite = std::isfinite(y0);
  const double a = Round(kPi * y0 / k360 + kQuarterPi, yFinite);
  const double l = Round(CheckedLog(CheckedTangent(a)), yFinite);
  record.SetCoord(Coord::Y, Round(l * Extended(kEarthRadius), yFinite));
}

void MercatorToLongLat(PoiRecord& record) {
  const double x0 = record.x();
  record.SetCoord(Coord::X, Round(Extended(x0) * k180 / kPiTimesRadius, std::isfinite(x0)));

  const double y0 = record.y();
  const bool yFinite = std::isfinite(y0);
  const double u = Round(Extended(y0) / kEarthRadius, yFinite);
  const double e = Round(std::exp(Extended(u)), yFinite);
  const double v = Round(std::atan(Extended(e)) - kQuarterPi, yFinite);
  record.SetCoord(Coord::Y, Round(k360 * Extended(v) / kPi, yFinite));
}

}  // namespace poi
