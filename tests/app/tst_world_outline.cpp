// The coarse world outline of the map: the shipped file drawn as the
// golden pictures show it, its coasts and borders where they lie on the
// earth, and damaged files refused with a German message.

#include <QFile>
#include <QPainter>
#include <QPoint>
#include <QtTest>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <stdexcept>

#include "app/map/polyline_simplify.h"
#include "app/map/world_outline.h"
#include "image_compare.h"

using poi::map::WorldOutline;

namespace {

constexpr int kUnits = 60;  // arc-minutes, as the shipped file has them

// A picture of the outline as the map draws it, without antialiasing so
// that it is the same on every run.
QImage Render(const WorldOutline& outline, const QRectF& world, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  outline.Draw(painter, QTransform::fromTranslate(-world.left(), -world.top()) *
                            QTransform::fromScale(size / world.width(), size / world.height()));
  return image;
}

const QRectF kWholeWorld(0, 0, 1, 1);

// Pieces of a file in the outline's layout, to build small ones by hand.
QByteArray Varint(quint64 value) {
  QByteArray out;
  do {
    const char byte = char(value & 0x7F);
    value >>= 7;
    out.append(value ? char(byte | 0x80) : byte);
  } while (value);
  return out;
}

QByteArray Zigzag(qint64 value) {
  return Varint(value >= 0 ? quint64(value) << 1 : (quint64(-value) << 1) - 1);
}

QByteArray Header(quint32 coasts, quint32 borders, quint32 points, quint16 version = 1, quint16 units = kUnits) {
  QByteArray out("WOUT");
  const auto put = [&out](quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
  };
  put(version, 2);
  put(units, 2);
  put(coasts, 4);
  put(borders, 4);
  put(points, 4);
  return out;
}

// A line of points given as (longitude, latitude) in degrees.
QByteArray Line(std::initializer_list<QPoint> degrees) {
  QByteArray out = Varint(degrees.size());
  QPoint last(0, 0);
  for (const QPoint& point : degrees) {
    const QPoint units = point * kUnits;
    out += Zigzag(units.x() - last.x()) + Zigzag(units.y() - last.y());
    last = units;
  }
  return out;
}

// A coast along the equator from 90° W to 90° E, and a border along the
// prime meridian from 45° S to 45° N.
const QByteArray kEquatorCoast = Line({{-90, 0}, {0, 0}, {90, 0}});
const QByteArray kMeridianBorder = Line({{0, -45}, {0, 45}});
QByteArray CrossFile() {
  return Header(1, 1, 5) + kEquatorCoast + kMeridianBorder;
}

QString Damaged(const char* why) {
  return QStringLiteral("Der Weltumriss ist beschädigt: %1.").arg(QString::fromUtf8(why));
}

QPointF ToPixels(double longitude, double latitude, int size) {
  const double phi = qDegreesToRadians(latitude);
  return {(longitude + 180) / 360 * size, (1 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2 * size};
}

// Whether a pixel of the colour lies within radius of the point.
bool ColourNear(const QImage& image, QPointF at, int radius, QRgb colour) {
  const QPoint centre = at.toPoint();
  for (int y = centre.y() - radius; y <= centre.y() + radius; ++y) {
    for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
      if (image.valid(x, y) && image.pixel(x, y) == colour) return true;
    }
  }
  return false;
}

bool OnlyWhiteNear(const QImage& image, QPointF at, int radius) {
  const QPoint centre = at.toPoint();
  for (int y = centre.y() - radius; y <= centre.y() + radius; ++y) {
    for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
      if (image.valid(x, y) && image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    }
  }
  return true;
}

// Pixels that are not white in a row or a column, the line's width.
int Thickness(const QImage& image, int index, bool row) {
  int count = 0;
  const int length = row ? image.width() : image.height();
  for (int i = 0; i < length; ++i) {
    if ((row ? image.pixel(i, index) : image.pixel(index, i)) != qRgb(255, 255, 255)) ++count;
  }
  return count;
}

}  // namespace

class TestWorldOutline : public QObject {
  Q_OBJECT

 private slots:
  void smallFileIsDrawnWhereItLies();
  void shippedMatchesGolden_data();
  void shippedMatchesGolden();
  void keyPlaces_data();
  void keyPlaces();
  void damagedFile_data();
  void damagedFile();
  void truncatedShippedFile();
  void simplifyPolyline_data();
  void simplifyPolyline();
};

void TestWorldOutline::smallFileIsDrawnWhereItLies() {
  const WorldOutline outline = WorldOutline::FromBytes(CrossFile());
  QCOMPARE(outline.pointCount(), std::size_t{5});
  const QImage image = Render(outline, kWholeWorld, 256);

  const QRgb coast = image.pixel(100, 128);
  const QRgb border = image.pixel(128, 110);
  QVERIFY(coast != qRgb(255, 255, 255));
  QVERIFY(border != qRgb(255, 255, 255));
  // Where they cross, the coast lies on top.
  QCOMPARE(image.pixel(128, 128), coast);
  // Borders are lighter and thinner than coasts.
  QVERIFY2(qGray(border) > qGray(coast), qPrintable(QStringLiteral("Grau %1 / %2").arg(qGray(border)).arg(qGray(coast))));
  QVERIFY(Thickness(image, 100, false) > Thickness(image, 110, true));

  // The equator runs from 90° W (pixel 64) to 90° E (pixel 192).
  QCOMPARE(image.pixel(66, 128), coast);
  QCOMPARE(image.pixel(190, 128), coast);
  QCOMPARE(image.pixel(60, 128), qRgb(255, 255, 255));
  QCOMPARE(image.pixel(196, 128), qRgb(255, 255, 255));
  // 45° N lies at 92.1 in Web Mercator (a plate carrée would put it at
  // 60.3); 45° S mirrors it.
  QCOMPARE(image.pixel(128, 94), border);
  QCOMPARE(image.pixel(128, 162), border);
  QCOMPARE(image.pixel(128, 89), qRgb(255, 255, 255));
  QCOMPARE(image.pixel(128, 167), qRgb(255, 255, 255));
}

void TestWorldOutline::shippedMatchesGolden_data() {
  QTest::addColumn<QRectF>("world");
  QTest::addColumn<QString>("golden");
  QTest::newRow("Welt") << kWholeWorld << QStringLiteral("world_256.png");
  // A square around Germany, 14.4° of longitude wide.
  const QPointF centre = ToPixels(10.5, 51.2, 1);
  QTest::newRow("Deutschland") << QRectF(centre.x() - 0.02, centre.y() - 0.02, 0.04, 0.04)
                               << QStringLiteral("germany_256.png");
}

void TestWorldOutline::shippedMatchesGolden() {
  QFETCH(QRectF, world);
  QFETCH(QString, golden);
  const QImage image = Render(WorldOutline::Shipped(), world, 256);
  // Drawn without antialiasing, the picture is exact on one machine; a
  // channel tolerance of 16 and 0.5 % of the pixels leave room for another
  // Qt version to end a line a pixel further, while a line missing, moved
  // or drawn in another colour differs on far more pixels.
  const poi::test::ImageDifference difference =
      poi::test::CompareWithGolden(image, QStringLiteral(POI_GOLDEN_MAP_DIR "/") + golden, 16);
  QVERIFY2(difference.Within(0.005), qPrintable(difference.Describe()));
}

void TestWorldOutline::keyPlaces_data() {
  QTest::addColumn<QPointF>("place");  // longitude, latitude
  QTest::addColumn<QString>("expected");  // Küste, Grenze or nichts
  QTest::newRow("Kap Agulhas") << QPointF(20.0, -34.83) << "Küste";
  QTest::newRow("Cabo da Roca") << QPointF(-9.5, 38.78) << "Küste";
  QTest::newRow("Cabo San Lucas") << QPointF(-109.9, 22.88) << "Küste";
  QTest::newRow("Kap York") << QPointF(142.53, -10.69) << "Küste";
  QTest::newRow("Kinnarodden") << QPointF(27.65, 71.13) << "Küste";
  QTest::newRow("USA und Kanada bei 100° W") << QPointF(-100, 49) << "Grenze";
  QTest::newRow("Nordpazifik") << QPointF(-150, 30) << "nichts";
  QTest::newRow("Nordatlantik") << QPointF(-40, 35) << "nichts";
  QTest::newRow("Indischer Ozean") << QPointF(80, -30) << "nichts";
  QTest::newRow("Mitte Australiens") << QPointF(134, -25) << "nichts";
  QTest::newRow("Sibirien") << QPointF(100, 62) << "nichts";
  QTest::newRow("Grönlands Eis") << QPointF(-40, 72) << "nichts";
}

void TestWorldOutline::keyPlaces() {
  QFETCH(QPointF, place);
  QFETCH(QString, expected);
  // The pens' colours, as the small file shows them.
  const QImage cross = Render(WorldOutline::FromBytes(CrossFile()), kWholeWorld, 256);
  const QRgb coast = cross.pixel(100, 128);
  const QRgb border = cross.pixel(128, 110);

  // 1024 pixels for the world: one is 0.35° of longitude, several times
  // the deviation of the simplified lines.
  const int size = 1024;
  static const QImage world = Render(WorldOutline::Shipped(), kWholeWorld, size);
  const QPointF at = ToPixels(place.x(), place.y(), size);
  if (expected == "Küste") {
    QVERIFY(ColourNear(world, at, 2, coast));
  } else if (expected == "Grenze") {
    QVERIFY(ColourNear(world, at, 2, border));
  } else {
    // Eight pixels: nearly 3° at the equator, and no line that close.
    QVERIFY(OnlyWhiteNear(world, at, 8));
  }
}

void TestWorldOutline::damagedFile_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("message");
  const QByteArray lines = kEquatorCoast + kMeridianBorder;
  QByteArray wrongMagic = CrossFile();
  wrongMagic[0] = 'X';

  QTest::newRow("leer") << QByteArray() << Damaged("kürzer als sein Kopf");
  QTest::newRow("halber Kopf") << CrossFile().left(10) << Damaged("kürzer als sein Kopf");
  QTest::newRow("Kennung") << wrongMagic << Damaged("die Kennung WOUT fehlt");
  QTest::newRow("Version 2") << Header(1, 1, 5, 2) + lines << Damaged("unbekannte Version 2");
  QTest::newRow("Einheit 0") << Header(1, 1, 5, 1, 0) + lines << Damaged("Einheit 0");
  QTest::newRow("Kopf mit Millionen Linien")
      << Header(1000000, 1, 5) + lines << Damaged("der Kopf nennt mehr Linien oder Punkte, als Bytes folgen");
  QTest::newRow("Kopf mit Milliarden Punkten")
      << Header(1, 1, 4000000000u) + lines << Damaged("der Kopf nennt mehr Linien oder Punkte, als Bytes folgen");
  QTest::newRow("Kopf mit einem Punkt zu viel") << Header(1, 1, 6) + lines
                                                << Damaged("weniger Punkte, als der Kopf nennt");
  QTest::newRow("Kopf mit einem Punkt zu wenig") << Header(1, 1, 4) + lines
                                                 << Damaged("mehr Punkte, als der Kopf nennt");
  QTest::newRow("letztes Byte fehlt") << CrossFile().chopped(1) << Damaged("Linie 2 ist abgeschnitten");
  QTest::newRow("Linie mit einem Punkt") << Header(1, 1, 3) + Line({{0, 0}}) + kMeridianBorder
                                         << Damaged("Linie 1 hat weniger als zwei Punkte");
  QTest::newRow("91° Nord") << Header(1, 1, 4) + Line({{0, 0}, {0, 91}}) + kMeridianBorder
                            << Damaged("Linie 1 hat einen Punkt außerhalb der Erde");
  QTest::newRow("181° Ost") << Header(1, 1, 4) + kMeridianBorder + Line({{170, 0}, {181, 0}})
                            << Damaged("Linie 2 hat einen Punkt außerhalb der Erde");
  QTest::newRow("Sprung über 180°") << Header(1, 1, 4) + Line({{-170, 10}, {170, 10}}) + kMeridianBorder
                                    << Damaged("Linie 1 springt über 180°");
  QTest::newRow("Zahl mit 35 Bit") << Header(1, 0, 2) + QByteArray("\xFF\xFF\xFF\xFF\x7F\x00\x00\x00", 8)
                                   << Damaged("Linie 1 hat eine Zahl mit mehr als 32 Bit");
  QTest::newRow("Byte nach dem Ende") << CrossFile() + QByteArray(1, '\0')
                                      << Damaged("Bytes nach der letzten Linie");
}

void TestWorldOutline::damagedFile() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, message);
  try {
    WorldOutline::FromBytes(bytes);
    QFAIL("kein Fehler");
  } catch (const std::runtime_error& error) {
    QCOMPARE(QString::fromUtf8(error.what()), message);
  }
}

void TestWorldOutline::truncatedShippedFile() {
  QFile file(QStringLiteral(":/map/world_outline.bin"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  QVERIFY(WorldOutline::FromBytes(bytes).pointCount() > 10000);
  // Cut anywhere, in the head or in a line, the file is refused.
  for (qsizetype length = 0; length < bytes.size(); length += length < 64 ? 1 : 997) {
    try {
      WorldOutline::FromBytes(bytes.left(length));
    } catch (const std::runtime_error& error) {
      QVERIFY2(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Der Weltumriss ist beschädigt: ")),
               error.what());
      continue;
    }
    QFAIL(qPrintable(QStringLiteral("nach %1 Bytes angenommen").arg(length)));
  }
}

void TestWorldOutline::simplifyPolyline_data() {
  QTest::addColumn<QPolygonF>("line");
  QTest::addColumn<QPolygonF>("expected");  // with a tolerance of 1
  QTest::newRow("Gerade") << QPolygonF({{0, 0}, {1, 0.5}, {2, -0.5}, {3, 0}}) << QPolygonF({{0, 0}, {3, 0}});
  QTest::newRow("Zacke bleibt") << QPolygonF({{0, 0}, {1, 0.5}, {2, 3}, {3, 0.5}, {4, 0}})
                                << QPolygonF({{0, 0}, {2, 3}, {4, 0}});
  // The deviation counts to the segment, not to the infinite line: the
  // point beyond the end is kept.
  QTest::newRow("über das Ende hinaus") << QPolygonF({{0, 0}, {10, 0}, {12, 0.5}, {11, 0}})
                                        << QPolygonF({{0, 0}, {12, 0.5}, {11, 0}});
  QTest::newRow("Ring") << QPolygonF({{0, 0}, {4, 0.2}, {8, 0}, {8, 8}, {4, 8.3}, {0, 8}, {0, 0}})
                        << QPolygonF({{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}});
  QTest::newRow("zwei Punkte") << QPolygonF({{0, 0}, {0.1, 0}}) << QPolygonF({{0, 0}, {0.1, 0}});
}

void TestWorldOutline::simplifyPolyline() {
  QFETCH(QPolygonF, line);
  QFETCH(QPolygonF, expected);
  QCOMPARE(poi::map::SimplifyPolyline(line, 1.0), expected);
}

QTEST_MAIN(TestWorldOutline)
#include "tst_world_outline.moc"
