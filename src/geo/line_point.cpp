/*
 * Finds the point at half a line's length in two passes: the first sums segment lengths, the
 * second walks the segments until half is used up and interpolates within that one.
 */
#include "geo/line_point.h"

#include <cmath>
#include <numbers>

namespace poi {

PlanePoint LineMiddle(std::span<const PlanePoint> line) {
  double latSum = 0;
  for (const PlanePoint& p : line) latSum += p.y;
  const double scale = std::cos(latSum / static_cast<double>(line.size()) * std::numbers::pi / 180);
  auto length = [scale](const PlanePoint& a, const PlanePoint& b) {
    return std::hypot((b.x - a.x) * scale, b.y - a.y);
  };
  double total = 0;
  for (std::size_t i = 1; i < line.size(); ++i) total += length(line[i - 1], line[i]);
  if (!(total > 0)) return line.front();
  double left = total / 2;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double step = length(line[i - 1], line[i]);
    // Because step must be positive, zero-length segments are passed over and t never divides by
    // zero.
    if (step >= left && step > 0) {
      const double t = left / step;
      return {line[i - 1].x + t * (line[i].x - line[i - 1].x), line[i - 1].y + t * (line[i].y - line[i - 1].y)};
    }
    left -= step;
  }
  return line.back();
}

}  // namespace poi
