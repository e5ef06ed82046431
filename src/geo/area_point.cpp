#include "geo/area_point.h"

#include <algorithm>
#include <cmath>

namespace poi {

void AreaOutline::Clear() {
  points_.clear();
  rings_.clear();
}

void AreaOutline::StartRing(bool outer) { rings_.push_back({points_.size(), outer}); }

bool AreaOutline::Contains(PlanePoint p) const {
  bool inside = false;
  for (std::size_t r = 0; r < rings_.size(); ++r) {
    const std::size_t begin = rings_[r].begin, end = RingEnd(r);
    if (end - begin < 3) continue;
    for (std::size_t i = begin, j = end - 1; i < end; j = i++) {
      const PlanePoint a = points_[j], b = points_[i];
      // Half-open in y, so that a corner on the line counts once.
      if ((a.y <= p.y) != (b.y <= p.y)) {
        const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (p.x < x) inside = !inside;
      }
    }
  }
  return inside;
}

bool AreaOutline::WidestStretchAt(double y, PlanePoint& middle) const {
  crossings_.clear();
  for (std::size_t r = 0; r < rings_.size(); ++r) {
    const std::size_t begin = rings_[r].begin, end = RingEnd(r);
    if (end - begin < 3) continue;
    for (std::size_t i = begin, j = end - 1; i < end; j = i++) {
      const PlanePoint a = points_[j], b = points_[i];
      if ((a.y <= y) != (b.y <= y)) crossings_.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
  }
  std::sort(crossings_.begin(), crossings_.end());
  // Between the first and second crossing the line is inside, between the
  // second and third outside, and so on.
  double widest = -1;
  for (std::size_t i = 0; i + 1 < crossings_.size(); i += 2) {
    const double width = crossings_[i + 1] - crossings_[i];
    if (width > widest) {
      widest = width;
      middle = {crossings_[i] + width / 2, y};
    }
  }
  return widest > 0;
}

std::optional<PlanePoint> AreaOutline::PointInside() const {
  std::size_t first = 0;
  while (first < rings_.size() && RingEnd(first) - rings_[first].begin < 3) ++first;
  if (first == rings_.size()) return std::nullopt;
  // Centroid of all rings, holes subtracted, relative to the first corner
  // for precision.
  const PlanePoint origin = points_[rings_[first].begin];
  double area = 0, cx = 0, cy = 0;
  double lowest = origin.y, highest = origin.y;
  for (std::size_t r = first; r < rings_.size(); ++r) {
    const std::size_t begin = rings_[r].begin, end = RingEnd(r);
    if (end - begin < 3) continue;
    double ringArea = 0, ringX = 0, ringY = 0;
    for (std::size_t i = begin, j = end - 1; i < end; j = i++) {
      const double ax = points_[j].x - origin.x, ay = points_[j].y - origin.y;
      const double bx = points_[i].x - origin.x, by = points_[i].y - origin.y;
      const double cross = ax * by - bx * ay;
      ringArea += cross;
      ringX += (ax + bx) * cross;
      ringY += (ay + by) * cross;
      lowest = std::min(lowest, points_[i].y);
      highest = std::max(highest, points_[i].y);
    }
    // Each ring by its own size: outer rings add, holes take away, whatever
    // way round they were drawn.
    const double sign = (ringArea < 0) == rings_[r].outer ? -1.0 : 1.0;
    area += sign * ringArea;
    cx += sign * ringX;
    cy += sign * ringY;
  }
  if (!(std::fabs(area) > 0) || !std::isfinite(area)) return origin;
  const PlanePoint centroid{origin.x + cx / (3 * area), origin.y + cy / (3 * area)};
  if (Contains(centroid)) return centroid;

  PlanePoint middle{};
  if (WidestStretchAt(centroid.y, middle)) return middle;
  // Parts apart from each other can leave the centroid's line outside all
  // of them: then the line half way up the whole outline.
  if (WidestStretchAt(lowest + (highest - lowest) / 2, middle)) return middle;
  return origin;
}

}  // namespace poi
