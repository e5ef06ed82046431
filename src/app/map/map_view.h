#pragma once
// The map itself: the background (tiles where the user agreed to load
// them, over the world outline shipped with the program), the Germany box
// when the region filter is on, the points and the current record. Drag
// to pan, wheel or +/- to zoom; a click on a point asks for its details,
// a click on a cluster zooms in on it.

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/map/map_points.h"
#include "app/map/point_layer.h"
#include "app/map/tile_math.h"

namespace poi::map {

class TileSource;

class MapView : public QWidget {
  Q_OBJECT

 public:
  explicit MapView(QWidget* parent = nullptr);
  ~MapView() override;

  void SetPoints(std::shared_ptr<const MapPoints> points);
  // Tiles from this source under the points, or none: the outline alone.
  void SetTiles(TileSource* tiles);
  void SetGermanyBox(bool shown);
  bool germanyBox() const { return germanyBox_; }
  void SetSwapped(bool swapped);
  // The record of this number is marked, if it has a point; 0 for none.
  void SetHighlight(std::uint64_t record);
  // Shows every point, or the whole world where there is none.
  void FitToPoints();

  const Viewport& viewport() const { return view_; }
  void SetViewport(const Viewport& view);
  std::uint64_t highlight() const { return highlight_; }
  // The user has panned or zoomed since the points were set.
  bool userMoved() const { return userMoved_; }

  // Draws the map as the widget shows it, into any painter of the view's
  // size: the widget, a picture, a benchmark.
  void Render(QPainter& painter);

  // The attribution that tiles ask for, always shown over them.
  static QString Attribution();

 Q_SIGNALS:
  // A single point was clicked.
  void PointClicked(const MapPoint& point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ViewChanged();
  void DrawTiles(QPainter& painter);
  void DrawGermanyBox(QPainter& painter);
  void DrawHighlight(QPainter& painter);
  void DrawAttribution(QPainter& painter);
  void Click(QPoint at);

  Viewport view_;
  std::shared_ptr<const MapPoints> points_;
  PointLayer layer_;
  TileSource* tiles_ = nullptr;
  bool germanyBox_ = false;
  std::uint64_t highlight_ = 0;
  std::optional<QPoint> pressedAt_;
  QPoint lastDrag_;
  bool dragged_ = false;
  bool fitted_ = false;
  bool userMoved_ = false;
};

}  // namespace poi::map
