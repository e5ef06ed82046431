/*
 * Finds the distance in one pass: both latitudes become reduced latitudes, the haversine gives the
 * central angle between them, and Lambert's flattening terms shorten that arc scaled by the
 * semi-major axis.
 */
#include "geo/geodesic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace poi {
namespace {

constexpr double kSemiMajor = 6378137.0;
constexpr double kFlattening = 1 / 298.257223563;
constexpr double kRadiansPerDegree = std::numbers::pi / 180;

// The reduced latitude, whose tangent is (1 - f) times that of the geodetic latitude.
double ReducedLatitude(double latDegrees) {
  return std::atan((1 - kFlattening) * std::tan(latDegrees * kRadiansPerDegree));
}

}  // namespace

double EllipsoidDistance(double lon1, double lat1, double lon2, double lat2) {
  const double b1 = ReducedLatitude(lat1);
  const double b2 = ReducedLatitude(lat2);
  const double dLon = (lon2 - lon1) * kRadiansPerDegree;
  // The central angle by the haversine, which keeps short distances exact.
  const double sinHalfLat = std::sin((b2 - b1) / 2);
  const double sinHalfLon = std::sin(dLon / 2);
  const double h = std::clamp(sinHalfLat * sinHalfLat + std::cos(b1) * std::cos(b2) * sinHalfLon * sinHalfLon, 0.0, 1.0);
  const double sigma = 2 * std::asin(std::sqrt(h));
  // Coincident points end here, which also keeps y from dividing by a zero sinHalfSigma2.
  if (sigma == 0) return 0;
  const double sinHalfSigma2 = std::sin(sigma / 2) * std::sin(sigma / 2);
  const double cosHalfSigma2 = std::cos(sigma / 2) * std::cos(sigma / 2);
  // Near antipodal points cos^2(sigma/2) falls towards zero, and x with it would blow up, so the
  // mean sphere answers instead.
  if (cosHalfSigma2 < 1e-6) return sigma * kMeanEarthRadius;
  const double p = (b1 + b2) / 2;
  const double q = (b2 - b1) / 2;
  const double sinP = std::sin(p), cosP = std::cos(p), sinQ = std::sin(q), cosQ = std::cos(q);
  const double x = (sigma - std::sin(sigma)) * sinP * sinP * cosQ * cosQ / cosHalfSigma2;
  const double y = (sigma + std::sin(sigma)) * cosP * cosP * sinQ * sinQ / sinHalfSigma2;
  return kSemiMajor * (sigma - kFlattening / 2 * (x + y));
}

}  // namespace poi
