#pragma once
// Distances on the WGS 84 ellipsoid, for the filters, duplicates and
// sorting of lists.

namespace poi {

// The length in metres of the shortest path between two points given in
// degrees, by Lambert's formula: the great-circle angle between the reduced
// latitudes, corrected to first order in the flattening. It stays within
// 0.01 % of the exact geodesic up to 10,000 km; for nearly antipodal
// points, where the correction breaks down, the sphere of the mean radius
// answers within 0.5 %.
double EllipsoidDistance(double lon1, double lat1, double lon2, double lat2);

// The mean radius of WGS 84 in metres, (2a + b) / 3: the sphere that a
// rough bound in degrees is worked out on.
inline constexpr double kMeanEarthRadius = 6371008.8;

}  // namespace poi
