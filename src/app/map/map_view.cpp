/*
 * Draws the map widget and turns mouse and keys into view changes. The Viewport view_ holds the
 * centre, zoom and pixel size, and every change ends in ViewChanged, which asks the tile source
 * for the visible tiles and repaints. A paint fills the sea and then draws the outline, the tiles,
 * the Germany box, the points, the highlight and the attribution, each over the last. The first
 * paint that finds published points fits the view to them. A click on marks either zooms in on a
 * cluster or emits PointClicked.
 */
#include "app/map/map_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/map/tile_source.h"
#include "app/map/world_outline.h"
#include "geo/region_filter.h"

namespace poi::map {
namespace {

const QColor kSea(223, 233, 242);
// A press that moves less than this is a click, not a drag.
constexpr int kClickSlack = 4;
// How near a click must come to a mark.
constexpr double kClickRadius = 12;

}  // namespace

MapView::MapView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("mapView"));
  setMinimumSize(320, 240);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, mouseMoveEvent arrives only while a button is held, which is all dragging
  // needs.
  setMouseTracking(false);
  view_.width = width();
  view_.height = height();
}

MapView::~MapView() = default;

QString MapView::Attribution() { return QStringLiteral("© OpenStreetMap-Mitwirkende"); }

// Clearing fitted_ makes the next paint that finds points fit the view to them.
void MapView::SetPoints(std::shared_ptr<const MapPoints> points) {
  points_ = std::move(points);
  fitted_ = false;
  userMoved_ = false;
  update();
}

void MapView::SetTiles(TileSource* tiles) {
  // Disconnecting the old source stops its TileArrived from repainting this widget.
  if (tiles_ != nullptr) tiles_->disconnect(this);
  tiles_ = tiles;
  if (tiles_ != nullptr) connect(tiles_, &TileSource::TileArrived, this, qOverload<>(&QWidget::update));
  ViewChanged();
}

void MapView::SetGermanyBox(bool shown) {
  germanyBox_ = shown;
  update();
}

// Swapping moves every point, so the view is refitted at once.
void MapView::SetSwapped(bool swapped) {
  layer_.SetSwapped(swapped);
  fitted_ = false;
  FitToPoints();
}

void MapView::SetHighlight(std::uint64_t record) {
  highlight_ = record;
  update();
}

// The caller's width and height are replaced by the widget's own.
void MapView::SetViewport(const Viewport& view) {
  view_ = view;
  view_.width = width();
  view_.height = height();
  ViewChanged();
}

void MapView::FitToPoints() {
  // The bounds start inverted, so the first valid point sets all four; if none is valid, west
  // stays above east.
  double west = 180, east = -180, south = 90, north = -90;
  if (points_) {
    points_->ForEach([&](const MapPoint& p) {
      double lon = p.lon * kPointUnit;
      double lat = p.lat * kPointUnit;
      if (layer_.swapped()) std::swap(lon, lat);
      // Positions that are not degrees after the swap are skipped, since they would stretch the
      // box.
      if (!(std::fabs(lon) <= 180 && std::fabs(lat) <= 90)) return;
      west = std::min(west, lon);
      east = std::max(east, lon);
      south = std::min(south, lat);
      north = std::max(north, lat);
    });
  }
  // With no valid point the whole world is shown and fitted_ stays false, so each later paint with
  // points tries again.
  if (west > east) {
    west = -180, east = 180, south = -kMaxLatitude, north = kMaxLatitude;
  } else {
    fitted_ = true;
  }
  // A little room round the points, and no deeper than a street.
  view_ = Fitted(west, south, east, north, std::max(1, width() - 40), std::max(1, height() - 40));
  view_.zoom = std::min(view_.zoom, 16);
  view_.width = width();
  view_.height = height();
  ViewChanged();
}

void MapView::ViewChanged() {
  if (tiles_ != nullptr) tiles_->Want(VisibleTiles(view_));
  update();
}

void MapView::Render(QPainter& painter) {
  painter.fillRect(QRect(0, 0, view_.width, view_.height), kSea);
  const double pixels = view_.worldPixels();
  // Normalized Web Mercator to the view's pixels.
  const QTransform worldToScreen(pixels, 0, 0, pixels, view_.width / 2.0 - view_.centerX * pixels,
                                 view_.height / 2.0 - view_.centerY * pixels);
  WorldOutline::Shipped().Draw(painter, worldToScreen);
  if (tiles_ != nullptr) DrawTiles(painter);
  if (germanyBox_) DrawGermanyBox(painter);
  if (points_) layer_.Draw(painter, view_, *points_);
  DrawHighlight(painter);
  if (tiles_ != nullptr) DrawAttribution(painter);
}

void MapView::DrawTiles(QPainter& painter) {
  for (const TileKey& key : VisibleTiles(view_)) {
    const QImage* image = tiles_->Tile(key);
    if (image == nullptr) continue;
    // key.x / 2^zoom is the tile's left edge in the 0 to 1 world; rounding puts neighbouring tiles
    // on whole pixels.
    const double x = view_.ScreenX(double(key.x) / (1 << key.zoom));
    const double y = view_.ScreenY(double(key.y) / (1 << key.zoom));
    painter.drawImage(QRectF(std::round(x), std::round(y), kTileSize, kTileSize), *image);
  }
}

void MapView::DrawGermanyBox(QPainter& painter) {
  const RegionBox box = GermanyBox();
  // North gives the top corner, because screen y grows downward.
  const QPointF topLeft(view_.ScreenX(WorldX(box.west)), view_.ScreenY(WorldY(box.north)));
  const QPointF bottomRight(view_.ScreenX(WorldX(box.east)), view_.ScreenY(WorldY(box.south)));
  painter.save();
  painter.setPen(QPen(QColor(20, 60, 160), 2, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(topLeft, bottomRight));
  painter.restore();
}

void MapView::DrawHighlight(QPainter& painter) {
  // Record 0 stands for no highlight.
  if (highlight_ == 0 || !points_) return;
  // Points are kept in the order of their records.
  const MapPoints& points = *points_;
  // A lower-bound search for the first point whose record is not below highlight_. It needs
  // records ascending along the points; dropped positions leave gaps, hence the exact check after
  // it.
  std::uint64_t low = 0, high = points.size();
  while (low < high) {
    const std::uint64_t mid = low + (high - low) / 2;
    if (points[mid].record < highlight_) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  // A record that has no kept point, or none published yet, draws nothing.
  if (low == points.size() || points[low].record != highlight_) return;
  const QPointF at = layer_.ScreenOf(view_, points[low]);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // A wide white ring under the blue one keeps the mark visible on dark and light ground.
  painter.setPen(QPen(Qt::white, 5));
  painter.drawEllipse(at, 10, 10);
  painter.setPen(QPen(QColor(0, 110, 220), 3));
  painter.drawEllipse(at, 10, 10);
  painter.restore();
}

void MapView::DrawAttribution(QPainter& painter) {
  painter.save();
  QFont font = painter.font();
  font.setPixelSize(11);
  painter.setFont(font);
  const QString text = Attribution();
  const QRect bounds = painter.fontMetrics().boundingRect(text).adjusted(-4, -2, 4, 2);
  // Pins the box to the bottom-right corner.
  const QRect box(view_.width - bounds.width(), view_.height - bounds.height(), bounds.width(), bounds.height());
  painter.fillRect(box, QColor(255, 255, 255, 210));
  painter.setPen(Qt::black);
  painter.drawText(box, Qt::AlignCenter, text);
  painter.restore();
}

void MapView::paintEvent(QPaintEvent*) {
  // The fit happens here because points are published while the source is still being read.
  if (!fitted_ && points_ && points_->size() > 0) FitToPoints();
  QPainter painter(this);
  Render(painter);
}

void MapView::resizeEvent(QResizeEvent*) {
  view_.width = width();
  view_.height = height();
  ViewChanged();
}

void MapView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Only a left press sets pressedAt_, so other buttons neither drag nor click.
  pressedAt_ = event->position().toPoint();
  lastDrag_ = *pressedAt_;
  dragged_ = false;
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
  if (!pressedAt_) return;
  const QPoint at = event->position().toPoint();
  // For example, 2 pixels right and 1 down is 3, still a click; once dragging has begun, every
  // move pans.
  if (!dragged_ && (at - *pressedAt_).manhattanLength() < kClickSlack) return;
  dragged_ = true;
  userMoved_ = true;
  // The pan uses the step since the last move, not since the press.
  view_ = Panned(view_, at.x() - lastDrag_.x(), at.y() - lastDrag_.y());
  lastDrag_ = at;
  ViewChanged();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressedAt_) return;
  const bool click = !dragged_;
  const QPoint at = *pressedAt_;
  pressedAt_.reset();
  if (click) Click(at);
}

void MapView::Click(QPoint at) {
  if (!points_) return;
  const PointLayer::Hit hit = layer_.HitAt(view_, *points_, at, kClickRadius);
  if (hit.count == 0 || !hit.nearest) return;
  // Several marks within 12 pixels zoom in two levels at the hit; at kMaxZoom the nearest mark is
  // reported instead.
  if (hit.count > 1 && view_.zoom < kMaxZoom) {
    view_ = Zoomed(view_, 2, hit.at.x(), hit.at.y());
    userMoved_ = true;
    ViewChanged();
    return;
  }
  Q_EMIT PointClicked(*hit.nearest);
}

void MapView::wheelEvent(QWheelEvent* event) {
  // 120 units make one wheel notch; smaller touchpad deltas truncate to 0 and are ignored.
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return;
  const QPointF at = event->position();
  view_ = Zoomed(view_, steps, at.x(), at.y());
  userMoved_ = true;
  ViewChanged();
}

void MapView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
      // The keys zoom about the view's centre, not the mouse.
      view_ = Zoomed(view_, 1, view_.width / 2.0, view_.height / 2.0);
      break;
    case Qt::Key_Minus:
      view_ = Zoomed(view_, -1, view_.width / 2.0, view_.height / 2.0);
      break;
    default:
      // Other keys go to QWidget and leave the view untouched.
      QWidget::keyPressEvent(event);
      return;
  }
  userMoved_ = true;
  ViewChanged();
}

}  // namespace poi::map
