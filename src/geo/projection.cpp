#include "geo/projection.h"

#include <cfenv>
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

// Rounds a step's result to a double. volatile keeps the rounding where it
// stands, between the steps, for the exception flags tested below.
double Round(Extended v) {
  volatile double d = static_cast<double>(v);
  return d;
}

void ThrowOnFloatException() {
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (raised == 0) return;
  if (raised & FE_INVALID) throw FloatInvalidError();
  if (raised & FE_DIVBYZERO) throw FloatDivideByZeroError();
  throw FloatOverflowError();
}

}  // namespace

void LongLatToMercator(PoiRecord& record) {
  std::feclearexcept(FE_ALL_EXCEPT);
  double p = Round(Extended(record.x()) * kEarthRadius * kPi);
  double x = Round(p / k180);
  ThrowOnFloatException();
  record.SetCoord(Coord::X, x);

  double a = Round(kPi * record.y() / k360 + kQuarterPi);
  double l = Round(std::log(Tangent(a)));
  double y = Round(l * Extended(kEarthRadius));
  ThrowOnFloatException();
  record.SetCoord(Coord::Y, y);
}

void MercatorToLongLat(PoiRecord& record) {
  std::feclearexcept(FE_ALL_EXCEPT);
  double x = Round(Extended(record.x()) * k180 / kPiTimesRadius);
  ThrowOnFloatException();
  record.SetCoord(Coord::X, x);

  double u = Round(Extended(record.y()) / kEarthRadius);
  double e = Round(std::exp(Extended(u)));
  double v = Round(std::atan(Extended(e)) - kQuarterPi);
  double y = Round(k360 * Extended(v) / kPi);
  ThrowOnFloatException();
  record.SetCoord(Coord::Y, y);
}

}  // namespace poi
