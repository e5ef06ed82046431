#pragma once
// The point that stands for a line (a street, a river, a track): the point
// halfway along its length. Lengths are measured with the longitude scaled
// by the cosine of the latitude, which is close enough for a line of a
// few hundred kilometres.

#include <span>

#include "geo/area_point.h"

namespace poi {

// x is the longitude, y the latitude. The first point for a line without
// length; needs at least one point.
PlanePoint LineMiddle(std::span<const PlanePoint> line);

}  // namespace poi
