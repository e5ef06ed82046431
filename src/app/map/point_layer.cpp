#include "app/map/point_layer.h"

#include <QFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace poi::map {
namespace {

// The Web Mercator y of every latitude, tabulated: a frame would otherwise
// spend most of its time in tan and asinh. Linear steps of 1/364 degree
// are far finer than a pixel at any zoom the map offers.
constexpr int kSteps = 1 << 16;

const std::array<float, kSteps + 1>& MercatorTable() {
  static const auto table = [] {
    std::array<float, kSteps + 1> t{};
    for (int i = 0; i <= kSteps; ++i) t[i] = static_cast<float>(WorldY(-90.0 + 180.0 * i / kSteps));
    return t;
  }();
  return table;
}

double TabulatedWorldY(double lat) {
  const auto& table = MercatorTable();
  const double at = (lat + 90.0) * (kSteps / 180.0);
  const int i = std::min(static_cast<int>(at), kSteps - 1);
  const double f = at - i;
  return table[i] + (table[i + 1] - table[i]) * f;
}

const QColor kPointColor(200, 30, 30);
const QColor kClusterColor(200, 30, 30, 170);

// A cluster's circle grows with the digits of its count.
int ClusterSize(std::uint32_t count) { return std::min(4, static_cast<int>(std::log10(double(count)))); }
double ClusterRadius(int size) { return 8.0 + 2.0 * size; }

// The marks drawn once and then copied: drawing an antialiased circle
// costs more than copying its picture.
struct Sprites {
  QImage dot;
  std::array<QImage, 5> clusters;
  QFont font;
};

QImage Sprite(double radius, const QColor& fill, double edge) {
  const int side = static_cast<int>(std::ceil(2 * radius + 2 * edge)) + 1;
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(Qt::white, edge));
  painter.setBrush(fill);
  painter.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
  return image;
}

const Sprites& MarkSprites() {
  static const Sprites sprites = [] {
    Sprites s;
    s.dot = Sprite(4, kPointColor, 1);
    for (int size = 0; size < 5; ++size) s.clusters[size] = Sprite(ClusterRadius(size), kClusterColor, 1.5);
    s.font.setPixelSize(10);
    s.font.setBold(true);
    return s;
  }();
  return sprites;
}

}  // namespace

bool PointLayer::World(const MapPoint& point, double& x, double& y) const {
  double lon = point.lon * kPointUnit;
  double lat = point.lat * kPointUnit;
  if (swapped_) std::swap(lon, lat);
  if (!(std::fabs(lon) <= 180 && std::fabs(lat) <= 90)) return false;
  x = WorldX(lon);
  y = TabulatedWorldY(lat);
  return true;
}

QPointF PointLayer::ScreenOf(const Viewport& view, const MapPoint& point) const {
  double x = 0, y = 0;
  if (!World(point, x, y)) return {-1e9, -1e9};
  return {view.ScreenX(x), view.ScreenY(y)};
}

void PointLayer::Draw(QPainter& painter, const Viewport& view, const MapPoints& points) {
  // The grid is fixed to the world, not to the view, so that clusters do
  // not change while the map is dragged.
  const double pixels = view.worldPixels();
  const double left = view.WorldXAt(0) * pixels;
  const double top = view.WorldYAt(0) * pixels;
  originX_ = std::floor(left / kCellPixels) * kCellPixels;
  originY_ = std::floor(top / kCellPixels) * kCellPixels;
  columns_ = static_cast<int>(std::ceil((left + view.width - originX_) / kCellPixels));
  rows_ = static_cast<int>(std::ceil((top + view.height - originY_) / kCellPixels));
  cells_.assign(static_cast<std::size_t>(std::max(0, columns_ * rows_)), Cell{0, 0, 0});
  if (cells_.empty()) return;
  Bin(view, points);
  DrawMarks(painter);
}

void PointLayer::Bin(const Viewport& view, const MapPoints& points) {
  // The one pass over every point, so it does as little as it can: the
  // view's bounds in the points' own units reject most points of a zoomed
  // view with four integer comparisons, and the rest need a multiply for
  // x and a table step for y.
  const double pixels = view.worldPixels();
  const double left = view.WorldXAt(0) * pixels;
  const double top = view.WorldYAt(0) * pixels;
  const auto unitsOf = [](double degrees, double limit) {
    return static_cast<std::int32_t>(std::clamp(degrees, -limit, limit) / kPointUnit);
  };
  const std::int32_t east0 = unitsOf(LonOfWorldX(view.WorldXAt(0)) - 1e-6, 180);
  const std::int32_t east1 = unitsOf(LonOfWorldX(view.WorldXAt(view.width)) + 1e-6, 180);
  // Beyond the Mercator edge the table clamps; a view that shows the edge
  // takes every latitude up to the pole.
  const double northWorld = view.WorldYAt(0), southWorld = view.WorldYAt(view.height);
  const std::int32_t north1 = northWorld <= 0 ? unitsOf(90, 90) : unitsOf(LatOfWorldY(northWorld) + 1e-6, 90);
  const std::int32_t north0 = southWorld >= 1 ? unitsOf(-90, 90) : unitsOf(LatOfWorldY(southWorld) - 1e-6, 90);
  const auto& table = MercatorTable();
  const double xScale = kPointUnit / 360.0 * pixels;
  const double xOffset = pixels / 2 - originX_;
  const double yStep = kPointUnit * (kSteps / 180.0);
  const float width = static_cast<float>(view.width), height = static_cast<float>(view.height);
  const float shiftX = static_cast<float>(left - originX_), shiftY = static_cast<float>(top - originY_);
  const bool swapped = swapped_;
  Cell* cells = cells_.data();
  const int columns = columns_;
  points.ForEach([&](const MapPoint& point) {
    const std::int32_t lon = swapped ? point.lat : point.lon;
    const std::int32_t lat = swapped ? point.lon : point.lat;
    if (lon < east0 || lon > east1 || lat < north0 || lat > north1) return;
    const double at = (double(lat) + 900000000.0) * yStep;
    const int i = std::min(static_cast<int>(at), kSteps - 1);
    const double worldY = table[i] + (table[i + 1] - table[i]) * (at - i);
    const float x = static_cast<float>(lon * xScale + xOffset);
    const float y = static_cast<float>(worldY * pixels - originY_);
    // x and y count from the grid's corner; the view starts at shift.
    if (x < shiftX || y < shiftY || x >= shiftX + width || y >= shiftY + height) return;
    Cell& cell = cells[static_cast<int>(y * (1.0f / kCellPixels)) * columns + static_cast<int>(x * (1.0f / kCellPixels))];
    ++cell.count;
    cell.sumX += x - shiftX;
    cell.sumY += y - shiftY;
  });
}

void PointLayer::DrawMarks(QPainter& painter) {
  const Sprites& sprites = MarkSprites();
  for (const Cell& cell : cells_) {
    if (cell.count == 0) continue;
    const QPointF at(cell.sumX / cell.count, cell.sumY / cell.count);
    if (cell.count == 1) {
      painter.drawImage(at - QPointF(sprites.dot.width() / 2.0, sprites.dot.height() / 2.0), sprites.dot);
      continue;
    }
    const QImage& circle = sprites.clusters[ClusterSize(cell.count)];
    painter.drawImage(at - QPointF(circle.width() / 2.0, circle.height() / 2.0), circle);
    // Counts repeat from frame to frame: their laid-out text is kept.
    auto label = labels_.find(cell.count);
    if (label == labels_.end()) {
      if (labels_.size() > kMaxLabels) labels_.clear();
      QStaticText text(QString::number(cell.count));
      text.prepare(QTransform(), sprites.font);
      label = labels_.emplace(cell.count, std::move(text)).first;
    }
    const QSizeF size = label->second.size();
    painter.setFont(sprites.font);
    painter.setPen(Qt::white);
    painter.drawStaticText(at - QPointF(size.width() / 2, size.height() / 2), label->second);
  }
}

PointLayer::Hit PointLayer::HitAt(const Viewport& view, const MapPoints& points, QPointF pixel, double radius) const {
  // The mark nearest the pixel, as the last frame drew it.
  Hit hit;
  double best = radius * radius;
  for (const Cell& cell : cells_) {
    if (cell.count == 0) continue;
    const QPointF at(cell.sumX / cell.count, cell.sumY / cell.count);
    const double dx = at.x() - pixel.x();
    const double dy = at.y() - pixel.y();
    if (dx * dx + dy * dy <= best) {
      best = dx * dx + dy * dy;
      hit.count = cell.count;
      hit.at = at;
    }
  }
  if (hit.count == 0) return hit;
  // The point nearest the mark: for a single point, the point itself.
  const double pixels = view.worldPixels();
  const double left = view.WorldXAt(0) * pixels;
  const double top = view.WorldYAt(0) * pixels;
  double nearest = std::numeric_limits<double>::infinity();
  points.ForEach([&](const MapPoint& point) {
    double x = 0, y = 0;
    if (!World(point, x, y)) return;
    const double dx = x * pixels - left - hit.at.x();
    const double dy = y * pixels - top - hit.at.y();
    if (dx * dx + dy * dy < nearest) {
      nearest = dx * dx + dy * dy;
      hit.nearest = point;
    }
  });
  return hit;
}

}  // namespace poi::map
