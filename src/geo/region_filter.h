#pragma once
#include <cstdint>

namespace poi {

enum class RegionFilter { All, Germany };

// True when the record is to be written. With the Germany box, a point not
// strictly inside it is dropped and counted in deletedCount. A NaN that the
// comparisons meet raises FloatInvalidError; the counter then stays as it
// was. IntOverflowError when the counter would pass 2147483647.
bool PassesRegionFilter(double x, double y, RegionFilter filter, std::int32_t& deletedCount);

}  // namespace poi
