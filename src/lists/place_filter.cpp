#include "lists/place_filter.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "geo/geodesic.h"
#include "lists/list_values.h"

namespace poi {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

constexpr std::string_view kBoxShape = "W,S,E,N in Grad";
constexpr std::string_view kNearShape = "LON,LAT,RADIUS in Grad und Metern";

bool IsLongitude(double v) { return v >= -180 && v <= 180; }
bool IsLatitude(double v) { return v >= -90 && v <= 90; }

class BoxFilter final : public PlaceFilter {
 public:
  explicit BoxFilter(const BoxSpec& box) : box_(box) {}

  bool Keeps(double lon, double lat) const override {
    if (!(lat >= box_.south && lat <= box_.north)) return false;
    // A longitude is the same meridian as itself ± 360°: 180 lies on a
    // box that ends at -180. Each form is compared exactly, so that a point
    // on a bound is inside.
    for (const double shifted : {lon, lon - 360, lon + 360}) {
      if (InLongitudes(shifted)) return true;
    }
    return false;
  }

  std::string_view option() const override { return "--bbox"; }

 private:
  bool InLongitudes(double lon) const {
    if (box_.west <= box_.east) return lon >= box_.west && lon <= box_.east;
    return IsLongitude(lon) && (lon >= box_.west || lon <= box_.east);
  }

  BoxSpec box_;
};

// The WGS 84 ellipsoid, as EllipsoidDistance() takes it.
constexpr double kSemiMajor = 6378137.0;
constexpr double kFlattening = 1 / 298.257223563;
constexpr double kSemiMinor = kSemiMajor * (1 - kFlattening);

class NearFilter final : public PlaceFilter {
 public:
  explicit NearFilter(const NearSpec& spec) : near_(spec) {
    // EllipsoidDistance() is a(σ - f/2·(x + y)), σ being the angle between
    // the points on the sphere of reduced latitudes. Up to σ = 1 (6,400 km)
    // the correction x + y stays below 2σ, so the distance is at least bσ:
    // a point within the radius lies within σ = radius / b of the centre,
    // one per cent added for the rounding. On that sphere the points within
    // σ lie between the reduced latitudes β0 ± σ and, unless a pole lies
    // within σ, within asin(sin σ / cos β0) of the centre's longitude. The
    // bounds cost no trigonometry per record; only the points within them
    // are measured.
    const double sigma = spec.radius / kSemiMinor * 1.01;
    if (!(sigma <= 1)) return;
    bounded_ = true;
    const double beta = std::atan((1 - kFlattening) * std::tan(spec.lat * kRadiansPerDegree));
    const double low = beta - sigma;
    const double high = beta + sigma;
    const double halfPi = std::numbers::pi / 2;
    // The conversions back to degrees round: a nanodegree more keeps the
    // centre itself inside a radius of 0.
    constexpr double kRounding = 1e-9;
    latLow_ = low <= -halfPi ? -90 : GeodeticDegrees(low) - kRounding;
    latHigh_ = high >= halfPi ? 90 : GeodeticDegrees(high) + kRounding;
    if (low > -halfPi && high < halfPi) {
      lonBounded_ = true;
      lonHalfWidth_ = std::asin(std::min(1.0, std::sin(sigma) / std::cos(beta))) * kDegreesPerRadian + kRounding;
    }
  }

  bool Keeps(double lon, double lat) const override {
    if (!IsLatitude(lat) || !std::isfinite(lon)) return false;
    if (bounded_) {
      if (lat < latLow_ || lat > latHigh_) return false;
      if (lonBounded_) {
        double apart = lon - near_.lon;
        if (apart > 180 || apart < -180) apart = std::remainder(apart, 360.0);
        if (std::abs(apart) > lonHalfWidth_) return false;
      }
    }
    return EllipsoidDistance(near_.lon, near_.lat, lon, lat) <= near_.radius;
  }

  std::string_view option() const override { return "--near"; }

 private:
  static double GeodeticDegrees(double reducedLatitude) {
    return std::atan(std::tan(reducedLatitude) / (1 - kFlattening)) * kDegreesPerRadian;
  }

  NearSpec near_;
  bool bounded_ = false;
  double latLow_ = -90, latHigh_ = 90;
  bool lonBounded_ = false;
  double lonHalfWidth_ = 180;
};

}  // namespace

BoxSpec ParseBox(std::string_view text) {
  const std::vector<double> v = ParseNumbers("--bbox", text, 4, kBoxShape);
  const BoxSpec box{v[0], v[1], v[2], v[3]};
  if (!IsLongitude(box.west) || !IsLongitude(box.east) || !IsLatitude(box.south) || !IsLatitude(box.north)) {
    throw WrongValue("--bbox", text, "W,S,E,N in Grad, Längen von -180 bis 180, Breiten von -90 bis 90");
  }
  if (box.south > box.north) throw WrongValue("--bbox", text, "W,S,E,N mit S südlich von N");
  return box;
}

NearSpec ParseNear(std::string_view text) {
  // The radius may carry a unit, so it is split off before the numbers.
  const std::size_t comma = text.rfind(',');
  if (comma == std::string_view::npos) throw WrongValue("--near", text, kNearShape);
  std::vector<double> centre;
  try {
    centre = ParseNumbers("--near", text.substr(0, comma), 2, kNearShape);
  } catch (const OptionError&) {
    throw WrongValue("--near", text, kNearShape);
  }
  double radius = 0;
  try {
    radius = ParseDistance("--near", text.substr(comma + 1));
  } catch (const OptionError&) {
    throw WrongValue("--near", text, "LON,LAT,RADIUS mit RADIUS in Metern, etwa 500, 500m oder 2.5km");
  }
  const NearSpec spec{centre[0], centre[1], radius};
  if (!IsLongitude(spec.lon) || !IsLatitude(spec.lat)) {
    throw WrongValue("--near", text, "LON,LAT,RADIUS mit LON von -180 bis 180 und LAT von -90 bis 90");
  }
  return spec;
}

std::unique_ptr<PlaceFilter> MakeBoxFilter(const BoxSpec& box) { return std::make_unique<BoxFilter>(box); }

std::unique_ptr<PlaceFilter> MakeNearFilter(const NearSpec& spec) { return std::make_unique<NearFilter>(spec); }

}  // namespace poi
