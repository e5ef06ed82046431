#pragma once
// A point that stands for an area (a building, a park): its centroid when
// that lies inside the outline, else a point on the surface, so that a POI
// for a U-shaped building never lands in its courtyard. Degrees are taken as
// plane coordinates, which is close enough at the size of a building.

#include <cstddef>
#include <optional>
#include <vector>

namespace poi {

struct PlanePoint {
  double x;
  double y;
};

class AreaOutline {
 public:
  void Clear();
  // Starts a ring: an outer one, or a hole in the outer rings before it.
  void StartRing(bool outer);
  // The ring's next corner; a closing point equal to the first is optional.
  void Add(double x, double y) { points_.push_back({x, y}); }

  // A point inside the outline: the centroid when it lies inside, otherwise
  // the middle of the widest stretch of the interior on the horizontal line
  // through the centroid. Without any area (corners all on a line) the
  // first corner. Rings of fewer than three corners do not count; without
  // a ring of three or more (an area that its source could not close)
  // there is no point.
  std::optional<PlanePoint> PointInside() const;

  // Whether a point lies inside (even-odd over all rings: holes are out).
  bool Contains(PlanePoint p) const;

 private:
  struct Ring {
    std::size_t begin;
    bool outer;
  };
  std::size_t RingEnd(std::size_t i) const { return i + 1 < rings_.size() ? rings_[i + 1].begin : points_.size(); }
  // The widest interior stretch on the line at height y; false when the
  // line misses the area.
  bool WidestStretchAt(double y, PlanePoint& middle) const;

  std::vector<PlanePoint> points_;
  std::vector<Ring> rings_;
  mutable std::vector<double> crossings_;
};

}  // namespace poi
