#include "geo/projection.h"

#include <cmath>
#include <limits>

#include "geo/extended_math.h"
#include "poi/errors.h"

namespace poi {
namespace {

// Every step is computed in 80-bit extended precision and each marked step
// is rounded to a double, so that the results match files produced by
// earlier versions. tan, ln, exp and atan are our own (extended_math.h): the
// C libraries' last bits differ between platforms, and a file must not
// depend on the platform that wrote it.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "needs the x87 80-bit extended type");

constexpr float kEarthRadius = 6371014.0f;
constexpr float k180 = 180.0f;
constexpr float k360 = 360.0f;
constexpr Extended kPi = 3.1415926535897932385L;
constexpr Extended kQuarterPi = kPi / 4;
constexpr Extended kPiTimesRadius = kPi * 6371014.0L;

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
  const Extended t = ExtendedTan(a);
  if (std::isinf(a)) throw FloatInvalidError();
  return t;
}

Extended CheckedLog(Extended t) {
  if (t < 0) throw FloatInvalidError();
  if (t == 0) throw FloatDivideByZeroError();
  return ExtendedLog(t);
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

bool FitsMercator(double x, double y) {
  return std::fabs(x) <= static_cast<double>(kPiTimesRadius) && std::isfinite(y);
}

void MercatorToLongLat(PoiRecord& record) {
  const double x0 = record.x();
  record.SetCoord(Coord::X, Round(Extended(x0) * k180 / kPiTimesRadius, std::isfinite(x0)));

  const double y0 = record.y();
  const bool yFinite = std::isfinite(y0);
  const double u = Round(Extended(y0) / kEarthRadius, yFinite);
  const double e = Round(ExtendedExp(u), yFinite);
  const double v = Round(ExtendedAtan(e) - kQuarterPi, yFinite);
  record.SetCoord(Coord::Y, Round(k360 * Extended(v) / kPi, yFinite));
}

}  // namespace poi
