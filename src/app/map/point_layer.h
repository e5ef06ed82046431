#pragma once
// The points drawn on the map. A frame looks at every point once: each
// falls into a cell of the view's grid, and a cell is drawn once, as a dot
// where it holds one point and as a circle with the count where it holds
// more. A million points thus cost one pass over 16 MB and a few hundred
// marks, whatever the zoom.

#include <QPainter>
#include <QPointF>
#include <QStaticText>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/map/map_points.h"
#include "app/map/tile_math.h"

namespace poi::map {

class PointLayer {
 public:
  // The side of a grid cell in pixels: room for a count's digits.
  static constexpr int kCellPixels = 32;

  // Longitude and latitude swapped, for the view only.
  void SetSwapped(bool swapped) { swapped_ = swapped; }
  bool swapped() const { return swapped_; }

  // Draws the points that lie in the view. Positions outside ±180°/±90°
  // are not drawn: they are counted in the map's status line instead.
  void Draw(QPainter& painter, const Viewport& view, const MapPoints& points);

  // The mark of the last frame drawn nearest a pixel, within radius
  // pixels: how many points it stands for, where it is drawn, and the
  // point nearest it. count is 0 where no mark is that near.
  struct Hit {
    std::uint32_t count = 0;
    QPointF at;
    std::optional<MapPoint> nearest;
  };
  Hit HitAt(const Viewport& view, const MapPoints& points, QPointF pixel, double radius) const;

  // Where a point is drawn in a view.
  QPointF ScreenOf(const Viewport& view, const MapPoint& point) const;

 private:
  struct Cell {
    std::uint32_t count;
    float sumX;
    float sumY;
  };

  // The world position of a point, false for one outside ±180°/±90°.
  bool World(const MapPoint& point, double& x, double& y) const;
  // Counts the points of the view into the cells.
  void Bin(const Viewport& view, const MapPoints& points);
  void DrawMarks(QPainter& painter);

  static constexpr std::size_t kMaxLabels = 4096;

  bool swapped_ = false;
  // Kept from frame to frame, so that drawing allocates nothing.
  std::vector<Cell> cells_;
  int columns_ = 0;
  int rows_ = 0;
  double originX_ = 0;
  double originY_ = 0;
  std::unordered_map<std::uint32_t, QStaticText> labels_;
};

}  // namespace poi::map
