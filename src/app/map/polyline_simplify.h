#pragma once
// Douglas-Peucker: the fewest points of a line that keep it within a
// distance of where it was.

#include <QPolygonF>

namespace poi::map {

// The line with those of its points left out whose leaving out moves it by
// no more than tolerance, in the units of its coordinates. The ends are
// kept; a ring (first point equal to the last) stays a ring.
QPolygonF SimplifyPolyline(const QPolygonF& line, double tolerance);

}  // namespace poi::map
