#pragma once
namespace poi {

enum class RegionFilter { All, Germany };

// True when the point is to be written: always with All, and with the
// Germany box when it lies strictly inside. A NaN that the comparisons meet
// raises FloatInvalidError.
bool PassesRegionFilter(double x, double y, RegionFilter filter);

}  // namespace poi
