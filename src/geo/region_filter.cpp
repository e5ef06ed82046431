#include "geo/region_filter.h"

#include <cmath>

#include "poi/errors.h"

namespace poi {
namespace {

// The box bounds as the extended values nearest the decimals. None of them
// is a double, so a double compares with a bound exactly as with the
// decimal itself.
constexpr long double kWest = 6.0677L;
constexpr long double kEast = 14.9646L;
constexpr long double kSouth = 47.5226L;
constexpr long double kNorth = 54.9001L;

// An ordered comparison: a NaN operand is an invalid operation.
bool Greater(double a, long double bound) {
  if (std::isnan(a)) throw FloatInvalidError();
  return a > bound;
}

bool Less(double a, long double bound) {
  if (std::isnan(a)) throw FloatInvalidError();
  return a < bound;
}

}  // namespace

bool PassesRegionFilter(double x, double y, RegionFilter filter) {
  if (filter == RegionFilter::All) return true;
  // Evaluated in this order and cut short: a NaN in Y is only met when X
  // lies inside the box.
  return Greater(x, kWest) && Less(x, kEast) && Greater(y, kSouth) && Less(y, kNorth);
}

RegionBox GermanyBox() {
  return {static_cast<double>(kWest), static_cast<double>(kSouth), static_cast<double>(kEast),
          static_cast<double>(kNorth)};
}

}  // namespace poi
