#pragma once
// Polygons in degrees with an index of their edges, so that a point test
// looks at a handful of edges, not at the 10^5 of a country's border.
//
// The index cuts the polygons' box into strips of latitude, a few dozen
// edges to each, and each strip into cells of longitude that a few edges
// reach into. For each cell it knows in advance which polygons
// its south-east corner lies in; a point's own answer differs from the
// corner's by the edges crossed on the way from the corner to the point, and
// that way stays inside the cell.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace poi {

struct LonLat {
  double lon;
  double lat;
};

class PolygonSet {
 public:
  // Distances below this many degrees (about 0.1 mm) count as on a border:
  // a point given in decimals lies on a slanted edge only to within the
  // rounding of its binary form.
  static constexpr double kBorderTolerance = 1e-9;

  // Starts a polygon: its rings count even-odd among themselves, and a point
  // inside any polygon of the set is inside the set.
  void StartPolygon();
  // Adds a ring to the current polygon. Its closing corner equal to the
  // first is optional, and a corner repeated right away counts once. False,
  // with nothing added, for a ring of fewer than three corners.
  bool AddRing(const std::vector<LonLat>& corners);
  // Builds the index. Needed after the last ring and before Contains().
  void Finish();

  bool empty() const { return edges_.empty(); }
  std::size_t polygonCount() const { return polygons_; }
  std::size_t edgeCount() const { return edges_.size(); }
  // The edges listed in cells, for a look at the index's size.
  std::size_t cellEntryCount() const { return cellEdges_.size(); }

  // Whether a point lies inside a polygon or on any of its rings (an outer
  // ring or a hole's). A NaN is outside. Safe to call from several threads.
  bool Contains(double lon, double lat) const;

 private:
  struct Edge {
    double x1, y1, x2, y2;
    std::uint32_t polygon;
  };
  struct Strip {
    double low;             // its southern line
    double west, east;      // where its cells begin and end
    double cellsPerDegree;  // 0 for a single cell
    std::uint32_t firstCell;
    std::uint32_t cellCount;
  };

  // The test in the plane, without the turn by 360°.
  bool ContainsInPlane(double x, double y) const;
  std::size_t StripOf(double y) const;
  static std::size_t CellOf(const Strip& strip, double x);
  // The line of longitude of a cell's eastern side.
  static double EastOf(const Strip& strip, std::size_t cell);
  // The number of strip entries that `strips` strips would take.
  std::size_t EntriesFor(std::size_t strips) const;
  // Cuts strip s, whose edges are given, into cells.
  void BuildCells(std::size_t s, const std::vector<std::uint32_t>& edges);

  std::vector<Edge> edges_;
  std::uint32_t polygons_ = 0;
  double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0;
  // Strips of equal height from minY_ up.
  double stripsPerDegree_ = 0;
  std::vector<Strip> strips_;
  // Per cell (the cells of all strips in a row): the edges that reach into
  // it, in the order of their polygons, and the polygons that its
  // south-east corner lies in, in ascending order.
  struct CellStart {
    std::uint32_t edges;
    std::uint32_t odd;
  };
  std::vector<CellStart> cellStart_;  // one more than there are cells
  std::vector<std::uint32_t> cellEdges_;
  std::vector<std::uint32_t> cellOdd_;
};

}  // namespace poi
