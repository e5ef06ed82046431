#pragma once
namespace poi {

enum class RegionFilter { All, Germany };

// True when the point is to be written: always with All, and with the
// Germany box when it lies strictly inside. A NaN that the comparisons meet
// raises FloatInvalidError.
bool PassesRegionFilter(double x, double y, RegionFilter filter);

// The Germany box in degrees, for drawing it; the filter itself compares
// with the exact decimals.
struct RegionBox {
  double west, south, east, north;
};
RegionBox GermanyBox();

}  // namespace poi
