#include "app/map/world_outline.h"

#include "app/map/polyline_simplify.h"

#include <QColor>
#include <QFile>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numbers>
#include <stdexcept>
#include <string>

namespace poi::map {
namespace {

// The layout is described in tools/world_outline/make_world_outline.py.
constexpr char kMagic[4] = {'W', 'O', 'U', 'T'};
constexpr unsigned kVersion = 1;
constexpr std::size_t kHeaderSize = 20;
// The smallest a point takes: a byte for each of its two numbers.
constexpr std::size_t kSmallestPoint = 2;
// Where Web Mercator's square ends: atan(sinh(pi)) in degrees.
constexpr double kMaxLatitude = 85.0511287798066;
// The widths of the world up to which a simplified level serves; beyond
// the last, the lines are drawn as read. Drawing the whole world 1024
// pixels wide thus draws some 17,000 points rather than 62,000.
constexpr double kLevelWorldPixels[] = {256, 512, 1024, 2048};
// Points in a piece of a line: enough that drawing a piece outweighs
// looking at its bounds, few enough that a zoomed view skips most of a
// continent's coast.
constexpr qsizetype kPiecePoints = 64;

[[noreturn]] void Damaged(const std::string& why) {
  throw std::runtime_error("Der Weltumriss ist beschädigt: " + why + ".");
}

std::string LineName(std::size_t index) {
  return "Linie " + std::to_string(index + 1);
}

QPointF ToWorld(double longitude, double latitude) {
  const double phi = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180;
  const double x = (longitude + 180) / 360;
  const double y = (1 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2;
  return {std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

// Reads the numbers of the file, each check's failure naming what was
// being read.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes)
      : data_(reinterpret_cast<const unsigned char*>(bytes.constData())),
        size_(static_cast<std::size_t>(bytes.size())) {}

  std::size_t remaining() const { return size_ - pos_; }

  std::uint32_t Fixed(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{data_[pos_++]} << (8 * i);
    return value;
  }

  bool Magic() {
    const bool same = std::memcmp(data_ + pos_, kMagic, sizeof kMagic) == 0;
    pos_ += sizeof kMagic;
    return same;
  }

  // An unsigned LEB128 number of at most 32 bits.
  std::uint32_t Varint(const std::string& where) {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      if (pos_ == size_) Damaged(where + " ist abgeschnitten");
      const unsigned char byte = data_[pos_++];
      value |= std::uint64_t{byte & 0x7Fu} << shift;
      if (!(byte & 0x80u)) {
        if (value > 0xFFFFFFFFu) break;
        return static_cast<std::uint32_t>(value);
      }
    }
    Damaged(where + " hat eine Zahl mit mehr als 32 Bit");
  }

  std::int64_t Zigzag(const std::string& where) {
    const std::uint32_t value = Varint(where);
    return (value & 1u) ? -static_cast<std::int64_t>(value >> 1) - 1 : static_cast<std::int64_t>(value >> 1);
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

bool Overlaps(const QRectF& a, const QRectF& b) {
  // QRectF::intersects takes a rectangle of no width for empty, and a
  // border along a meridian or a parallel is such a rectangle.
  return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// Lines of one pixel: the raster engine draws those on a fast path, and
// wider ones through its general stroker, which for the whole world took
// over a tenth of a second instead of a few milliseconds.
QPen Hairline(const QColor& color) {
  QPen pen(color, 1);
  pen.setCosmetic(true);
  return pen;
}

const QColor kCoastColor(40, 80, 120);
const QColor kBorderColor(145, 140, 165);

}  // namespace

WorldOutline WorldOutline::FromBytes(const QByteArray& bytes) {
  if (static_cast<std::size_t>(bytes.size()) < kHeaderSize) Damaged("kürzer als sein Kopf");
  Reader in(bytes);
  if (!in.Magic()) Damaged("die Kennung WOUT fehlt");
  const std::uint32_t version = in.Fixed(2);
  if (version != kVersion) Damaged("unbekannte Version " + std::to_string(version));
  const std::uint32_t units = in.Fixed(2);
  if (units == 0) Damaged("Einheit 0");
  const std::uint32_t coastCount = in.Fixed(4);
  const std::uint32_t borderCount = in.Fixed(4);
  const std::uint32_t declaredPoints = in.Fixed(4);
  // Checked before anything is reserved: a damaged count must not ask for
  // gigabytes.
  const std::uint64_t lineCount = std::uint64_t{coastCount} + borderCount;
  if (lineCount * 2 * kSmallestPoint > in.remaining() || std::uint64_t{declaredPoints} * kSmallestPoint > in.remaining()) {
    Damaged("der Kopf nennt mehr Linien oder Punkte, als Bytes folgen");
  }

  const std::int64_t halfTurn = 180 * std::int64_t{units};
  WorldOutline outline;
  for (std::size_t index = 0; index < lineCount; ++index) {
    const std::string where = LineName(index);
    const std::uint32_t count = in.Varint(where);
    if (count < 2) Damaged(where + " hat weniger als zwei Punkte");
    if (std::uint64_t{count} * kSmallestPoint > in.remaining()) Damaged(where + " ist abgeschnitten");
    outline.pointCount_ += count;
    if (outline.pointCount_ > declaredPoints) Damaged("mehr Punkte, als der Kopf nennt");

    QPolygonF line;
    line.reserve(count);
    std::int64_t lon = 0;
    std::int64_t lat = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::int64_t stepLon = in.Zigzag(where);
      const std::int64_t stepLat = in.Zigzag(where);
      // The file cuts its lines at 180°: a longer step would be drawn
      // across the whole map.
      if (i > 0 && (stepLon > halfTurn || stepLon < -halfTurn)) Damaged(where + " springt über 180°");
      lon += stepLon;
      lat += stepLat;
      if (lon < -halfTurn || lon > halfTurn || 2 * lat < -halfTurn || 2 * lat > halfTurn) {
        Damaged(where + " hat einen Punkt außerhalb der Erde");
      }
      line.append(ToWorld(static_cast<double>(lon) / units, static_cast<double>(lat) / units));
    }
    Add(index < coastCount ? outline.coasts_ : outline.borders_, line);
  }
  if (outline.pointCount_ != declaredPoints) Damaged("weniger Punkte, als der Kopf nennt");
  if (in.remaining() != 0) Damaged("Bytes nach der letzten Linie");
  return outline;
}

const WorldOutline& WorldOutline::Shipped() {
  static const WorldOutline outline = [] {
    QFile file(QStringLiteral(":/map/world_outline.bin"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("Der Weltumriss fehlt im Programm.");
    return FromBytes(file.readAll());
  }();
  return outline;
}

void WorldOutline::Add(Lines& lines, const QPolygonF& line) {
  const auto addPieces = [](std::vector<Piece>& pieces, const QPolygonF& points) {
    // Neighbouring pieces share a point, so that no step goes missing.
    for (qsizetype first = 0; first + 1 < points.size(); first += kPiecePoints - 1) {
      Piece piece;
      piece.points = points.mid(first, kPiecePoints);
      piece.bounds = piece.points.boundingRect();
      pieces.push_back(std::move(piece));
    }
  };
  static_assert(std::size(kLevelWorldPixels) + 1 == kLevels);
  int level = 0;
  for (const double worldPixels : kLevelWorldPixels) {
    addPieces(lines.levels[level++], SimplifyPolyline(line, 0.5 / worldPixels));
  }
  addPieces(lines.levels[level], line);
}

void WorldOutline::DrawLines(QPainter& painter, const std::vector<Piece>& pieces, const QRectF& visible) {
  for (const Piece& piece : pieces) {
    if (Overlaps(piece.bounds, visible)) painter.drawPolyline(piece.points);
  }
}

void WorldOutline::Draw(QPainter& painter, const QTransform& worldToScreen) const {
  painter.save();
  const QTransform base = painter.transform();
  painter.setTransform(worldToScreen * base);
  bool invertible = false;
  const QTransform toWorld = painter.combinedTransform().inverted(&invertible);
  if (invertible) {
    // The view with a margin for the coasts' second pixel.
    const QRectF visible = toWorld.mapRect(QRectF(painter.viewport()).adjusted(-2, -2, 2, 2));
    // The level for the world's width in pixels.
    const double worldPixels = std::sqrt(std::abs(worldToScreen.determinant()));
    int level = 0;
    while (level < kLevels - 1 && worldPixels > kLevelWorldPixels[level]) ++level;
    const auto& coasts = coasts_.levels[level];
    painter.setBrush(Qt::NoBrush);
    // Borders first: where one runs along the coast, the coast stays on top.
    painter.setPen(Hairline(kBorderColor));
    DrawLines(painter, borders_.levels[level], visible);
    // A coast is two pixels wide: the hairline once more a pixel to the
    // right and a pixel down, which thickens it at every angle.
    painter.setPen(Hairline(kCoastColor));
    DrawLines(painter, coasts, visible);
    painter.setTransform(worldToScreen * QTransform::fromTranslate(1, 0) * base);
    DrawLines(painter, coasts, visible);
    painter.setTransform(worldToScreen * QTransform::fromTranslate(0, 1) * base);
    DrawLines(painter, coasts, visible);
  }
  painter.restore();
}

std::size_t WorldOutline::pointCount() const {
  return pointCount_;
}

}  // namespace poi::map
