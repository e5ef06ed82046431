#pragma once
// The coarse outline of the world - coasts and country borders - that the
// map draws when it loads no tiles: without a network, or without the
// user's consent to load them. The file is written once by
// tools/world_outline/make_world_outline.py, which also describes its
// layout, and is built into the program as a resource.

#include <QByteArray>
#include <QPolygonF>
#include <QRectF>
#include <array>
#include <cstddef>
#include <vector>

class QPainter;
class QTransform;

namespace poi::map {

// Positions on the map are in normalized Web Mercator: x from 0 at 180° W
// to 1 at 180° E, y from 0 at 85.0511° N to 1 at 85.0511° S; latitudes
// beyond are clamped.
class WorldOutline {
 public:
  // Reads the compact file; throws std::runtime_error (German text) for a damaged one.
  static WorldOutline FromBytes(const QByteArray& bytes);
  // The outline shipped with the program.
  static const WorldOutline& Shipped();
  // Draws the coasts and, thinner and lighter, the borders. worldToScreen maps
  // normalized Web Mercator to the painter's pixels.
  void Draw(QPainter& painter, const QTransform& worldToScreen) const;
  std::size_t pointCount() const;

 private:
  // A piece of a line in normalized Web Mercator, with its bounds: a piece
  // outside the view costs one comparison, and a zoomed view draws only
  // the pieces of a long coast that it shows.
  struct Piece {
    QPolygonF points;
    QRectF bounds;
  };
  // The lines of one kind at each level of detail: simplified to half a
  // pixel for views that draw the world at most 256, 512, 1024 or 2048
  // pixels wide, and as read for larger ones.
  static constexpr int kLevels = 5;
  struct Lines {
    std::array<std::vector<Piece>, kLevels> levels;
  };

  static void Add(Lines& lines, const QPolygonF& line);
  static void DrawLines(QPainter& painter, const std::vector<Piece>& pieces, const QRectF& visible);

  Lines coasts_;
  Lines borders_;
  std::size_t pointCount_ = 0;
};

}  // namespace poi::map
