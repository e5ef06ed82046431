// The window "Karte": the tile arithmetic, the points read off the core's
// readers, what a click and a browse run show, the checks for coordinates
// that are no degrees, the tiles from a server on loopback with the
// user's consent and the cache's respect for expiry, and the picture
// itself against a golden one.

#include <QSettings>
#include <QStandardPaths>
#include <QtTest>
#include <cmath>
#include <memory>

#include "app/map/map_reader.h"
#include "app/map/map_window.h"
#include "app/map/tile_math.h"
#include "app/map/tile_source.h"
#include "image_compare.h"
#include "tile_server.h"
#include "window_fixture.h"

using namespace poi::map;
using poi::test::CompareWithGolden;
using poi::test::CsvRecords;
using poi::test::Folder;
using poi::test::TileServer;

namespace {

QSettings MapStore() { return QSettings(QStringLiteral(POI_APP_ID), QStringLiteral("karte")); }

poi::RunSettings CsvSource(const QString& path) {
  poi::RunSettings settings;
  settings.inputPath = path.toStdString();
  settings.inputFormat = poi::FormatNamed("csv");
  return settings;
}

// The CSV line of a record at a position, in the classic CSV's columns.
QByteArray CsvAt(const QByteArray& name, const QByteArray& x, const QByteArray& y) {
  return name + ",Bemerkung," + x + "," + y + ",12345,Stadt,Strasse,1\r\n";
}

// Where a point is on the map's picture.
QPointF OnScreen(const Viewport& view, double lon, double lat) {
  return {view.ScreenX(WorldX(lon)), view.ScreenY(WorldY(lat))};
}

}  // namespace

class TestMap : public QObject {
  Q_OBJECT

  QTemporaryDir settingsDir_;

 private slots:
  void initTestCase();
  void init();
  void tileOfPosition_data();
  void tileOfPosition();
  void worldPositionsRoundTrip();
  void visibleTilesNearestFirst();
  void tileUrl_data();
  void tileUrl();
  void zoomKeepsThePointUnderTheCursor();
  void pointsKeepSixteenBytesAndCountOutside();
  void readerFillsPointsInDegrees();
  void readerFindsARecordByNumber();
  void statusCountsPointsOutsideAndSwapCorrects();
  void clickShowsFieldsAndProperties();
  void clusterCountsAndZoomsIn();
  void pictureMatchesGolden();
  void consentIsAskedOnceAndKept();
  void tilesComeFromTheServer();
  void noTileBeyondTheView();
  void cacheHonoursExpiry();
  void browseMarksTheRecordOnTheMap();
  void dialogMapsInputsAndOutput();
};

void TestMap::initTestCase() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir_.path());
  // The tile cache goes to a test folder, not the user's.
  QStandardPaths::setTestModeEnabled(true);
}

void TestMap::init() {
  // No tiles unless a test asks for them: the user has said no.
  QSettings store = MapStore();
  store.clear();
  store.setValue(QStringLiteral("kachelnErlaubt"), false);
}

void TestMap::tileOfPosition_data() {
  QTest::addColumn<double>("lon");
  QTest::addColumn<double>("lat");
  QTest::addColumn<int>("zoom");
  QTest::addColumn<int>("x");
  QTest::addColumn<int>("y");
  QTest::newRow("Brandenburger Tor, zoom 17") << 13.377704 << 52.516275 << 17 << 70406 << 42987;
  QTest::newRow("Kölner Dom, zoom 10") << 6.95803 << 50.94133 << 10 << 531 << 343;
  QTest::newRow("New York, west and north") << -74.0445 << 40.6892 << 12 << 1205 << 1540;
  QTest::newRow("Sydney, east and south") << 151.2153 << -33.8568 << 15 << 30147 << 19662;
  QTest::newRow("zero, zoom 1: the lower right quarter") << 0.0 << 0.0 << 1 << 1 << 1;
  QTest::newRow("just past zero") << 0.0001 << -0.0001 << 2 << 2 << 2;
  QTest::newRow("north-west corner") << -180.0 << 85.0511 << 5 << 0 << 0;
  QTest::newRow("south-east corner stays on the map") << 180.0 << -85.0511 << 3 << 7 << 7;
  QTest::newRow("the pole is clamped to the edge") << 10.0 << 90.0 << 4 << 8 << 0;
  QTest::newRow("zoom 0 has one tile") << 120.0 << -60.0 << 0 << 0 << 0;
}

void TestMap::tileOfPosition() {
  QFETCH(double, lon);
  QFETCH(double, lat);
  QFETCH(int, zoom);
  QFETCH(int, x);
  QFETCH(int, y);
  const TileKey tile = TileAt(lon, lat, zoom);
  QCOMPARE(tile.zoom, zoom);
  QCOMPARE(tile.x, x);
  QCOMPARE(tile.y, y);
}

void TestMap::worldPositionsRoundTrip() {
  for (double lat : {-85.0, -45.5, -0.001, 0.0, 33.3, 52.516275, 85.0}) {
    QVERIFY2(std::fabs(LatOfWorldY(WorldY(lat)) - lat) < 1e-9, qPrintable(QString::number(lat)));
  }
  for (double lon : {-180.0, -12.25, 0.0, 13.377704, 179.75}) QCOMPARE(LonOfWorldX(WorldX(lon)), lon);
  QCOMPARE(WorldY(0.0), 0.5);
  QCOMPARE(WorldY(89.9), 0.0);
  QCOMPARE(WorldY(-89.9), 1.0);
}

void TestMap::visibleTilesNearestFirst() {
  // 600 by 400 pixels at zoom 3 round the middle of the world: columns 2
  // to 5 and rows 3 and 4.
  Viewport view{3, 0.5, 0.5, 600, 400};
  std::vector<TileKey> tiles = VisibleTiles(view);
  QCOMPARE(tiles.size(), std::size_t{8});
  for (const TileKey& t : tiles) {
    QCOMPARE(t.zoom, 3);
    QVERIFY(t.x >= 2 && t.x <= 5 && t.y >= 3 && t.y <= 4);
  }
  // The four round the centre come before the outer ones.
  for (std::size_t i = 0; i < 4; ++i) QVERIFY(tiles[i].x >= 3 && tiles[i].x <= 4);
  // The edge of the world ends the tiles.
  view = {2, 0.0, 0.0, 600, 400};
  tiles = VisibleTiles(view);
  QCOMPARE(tiles.size(), std::size_t{2});
  for (const TileKey& t : tiles) QVERIFY(t.x == 0 || t.x == 1);
  // A view larger than the world at zoom 0 needs its one tile.
  tiles = VisibleTiles({0, 0.5, 0.5, 1000, 800});
  QCOMPARE(tiles.size(), std::size_t{1});
  QCOMPARE(tiles[0], (TileKey{0, 0, 0}));
}

void TestMap::tileUrl_data() {
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("url");
  QTest::newRow("the usual form") << "https://tile.example.org/{z}/{x}/{y}.png"
                                  << "https://tile.example.org/17/70406/42987.png";
  QTest::newRow("other order, twice") << "http://h/{y}-{x}-{z}/{z}" << "http://h/42987-70406-17/17";
  QTest::newRow("an unknown brace stays") << "http://h/{s}/{z}" << "http://h/{s}/17";
  QTest::newRow("none") << "http://h/t.png" << "http://h/t.png";
}

void TestMap::tileUrl() {
  QFETCH(QString, pattern);
  QFETCH(QString, url);
  QCOMPARE(QString::fromStdString(TileUrl(pattern.toStdString(), {17, 70406, 42987})), url);
}

void TestMap::zoomKeepsThePointUnderTheCursor() {
  const Viewport view{6, 0.53, 0.33, 800, 600};
  for (int steps : {1, 3, -2}) {
    const Viewport zoomed = Zoomed(view, steps, 120, 470);
    QCOMPARE(zoomed.zoom, 6 + steps);
    QVERIFY(std::fabs(zoomed.WorldXAt(120) - view.WorldXAt(120)) < 1e-12);
    QVERIFY(std::fabs(zoomed.WorldYAt(470) - view.WorldYAt(470)) < 1e-12);
  }
  QCOMPARE(Zoomed(view, 40, 0, 0).zoom, kMaxZoom);
  QCOMPARE(Zoomed(view, -40, 0, 0).zoom, kMinZoom);
}

void TestMap::pointsKeepSixteenBytesAndCountOutside() {
  static_assert(sizeof(MapPoint) == 16);
  MapPoints points;
  points.Append(8.5, 50.25, 1);
  points.Append(200.0, 10.0, 2);         // outside either way round
  points.Append(45.0, 120.0, 3);         // latitude beyond 90: swapped it fits
  points.Append(std::nan(""), 50.0, 4);  // no position: counted, not drawn
  points.Append(3e6, 6e6, 5);            // metres: beyond what 1e-7 degrees hold
  points.Append(-179.9999999, -89.9999999, 6);
  QCOMPARE(points.size(), std::uint64_t{0});  // nothing published yet
  points.Publish();
  QCOMPARE(points.size(), std::uint64_t{4});
  QCOMPARE(points.records(), std::uint64_t{6});
  QCOMPARE(points.outside(), std::uint64_t{4});
  QCOMPARE(points.outsideSwapped(), std::uint64_t{4});
  QCOMPARE(points[0].lon, 85000000);
  QCOMPARE(points[0].lat, 502500000);
  QCOMPARE(points[2].record, std::uint64_t{3});
  QCOMPARE(points[3].lon, -1799999999);
  QCOMPARE(points[3].record, std::uint64_t{6});
}

void TestMap::readerFillsPointsInDegrees() {
  Folder folder;
  // Mercator metres of (8.5, 50.25) and (-3.75, 40.4) as the window writes
  // them, read with the input in Mercator.
  const QString path = folder.Write("merc.csv", CsvAt("A", "945158.95", "6482436.96") + CsvAt("B", "-416981.89", "4918741.28"));
  poi::RunSettings settings = CsvSource(path);
  settings.inputCoordForm = poi::CoordForm::Mercator;
  MapPoints points;
  MapReader reader(settings, points);
  reader.Run();
  QCOMPARE(int(reader.outcome()), int(MapReader::Outcome::Ended));
  QCOMPARE(points.size(), std::uint64_t{2});
  QVERIFY(std::abs(points[0].lon - 85000000) < 2000);
  QVERIFY(std::abs(points[0].lat - 502500000) < 2000);
  QVERIFY(std::abs(points[1].lon + 37500000) < 2000);
  QVERIFY(std::abs(points[1].lat - 404000000) < 2000);
  QCOMPARE(points.outside(), std::uint64_t{0});

  // A damaged file keeps the points before it and says why, as poiconv would.
  const QString damaged = folder.Write("bad.gpx", "<gpx><wpt lat=\"50\" lon=\"8\"/><wpt lat=\"51\" lon=\"8\">");
  poi::RunSettings bad;
  bad.inputPath = damaged.toStdString();
  bad.inputFormat = poi::FormatNamed("gpx");
  MapPoints some;
  MapReader failing(bad, some);
  failing.Run();
  QCOMPARE(int(failing.outcome()), int(MapReader::Outcome::Failed));
  QVERIFY2(!failing.message().empty(), "no message");
  QCOMPARE(some.size(), std::uint64_t{1});
}

void TestMap::readerFindsARecordByNumber() {
  Folder folder;
  const QString path = folder.Write("in.geojson",
                                    R"({"type":"FeatureCollection","features":[
{"type":"Feature","geometry":{"type":"Point","coordinates":[8.1,50.1]},"properties":{"name":"Eins"}},
{"type":"Feature","geometry":{"type":"Point","coordinates":[8.2,50.2]},"properties":{"name":"Zwei","amenity":"fuel"}},
{"type":"Feature","geometry":{"type":"Point","coordinates":[8.3,50.3]},"properties":{"name":"Drei"}}]})");
  poi::RunSettings settings;
  settings.inputPath = path.toStdString();
  settings.inputFormat = poi::FormatNamed("geojson");
  MapReader second(settings, 2);
  second.Run();
  QVERIFY(second.found());
  QCOMPARE(QString::fromStdString(second.details().texts[static_cast<std::size_t>(poi::TextField::Name)]), QString("Zwei"));
  bool fuel = false;
  for (const auto& [key, value] : second.details().properties) fuel = fuel || (key == "amenity" && value == "fuel");
  QVERIFY(fuel);
  MapReader beyond(settings, 4);
  beyond.Run();
  QVERIFY(!beyond.found());
}

void TestMap::statusCountsPointsOutsideAndSwapCorrects() {
  Folder folder;
  // Latitude and longitude swapped in two of three records.
  const QString path = folder.Write("swapped.csv", CsvAt("A", "50.5", "120.25") + CsvAt("B", "51.5", "100.5") +
                                                       CsvAt("C", "8.5", "50.5"));
  MapWindow window;
  window.show();
  window.ShowSource({CsvSource(path), false});
  WAIT_VERIFY(!window.Loading());
  QVERIFY2(window.statusLabel->text().startsWith("3 Punkte"), qPrintable(window.statusLabel->text()));
  QVERIFY2(window.statusLabel->text().contains("2 außerhalb von ±180°/±90°"), qPrintable(window.statusLabel->text()));
  QVERIFY(window.statusLabel->text().contains("vertauscht"));
  // Swapped, all three are positions.
  window.swapButton->click();
  QVERIFY2(!window.statusLabel->text().contains("außerhalb"), qPrintable(window.statusLabel->text()));
  window.swapButton->click();
  QVERIFY(window.statusLabel->text().contains("2 außerhalb"));
}

void TestMap::clickShowsFieldsAndProperties() {
  Folder folder;
  const QString path = folder.Write("in.csv", CsvRecords(3));
  MapWindow window;
  window.show();
  window.ShowSource({CsvSource(path), false});
  WAIT_VERIFY(!window.Loading());
  QVERIFY(poi::test::WaitExposed(window));
  QVERIFY(window.detailsTable->isHidden());
  // Record 2 lies at 8.2, 50.5.
  const QPoint at = OnScreen(window.mapView->viewport(), 8.2, 50.5).toPoint();
  QVERIFY(window.mapView->rect().contains(at));
  window.mapView->repaint();
  QTest::mouseClick(window.mapView, Qt::LeftButton, {}, at);
  WAIT_VERIFY(window.detailsTable->isVisible());
  QCOMPARE(window.mapView->highlight(), std::uint64_t{2});
  QStringList shown;
  for (int row = 0; row < window.detailsTable->rowCount(); ++row) {
    shown << window.detailsTable->item(row, 0)->text() + "=" + window.detailsTable->item(row, 1)->text();
  }
  QVERIFY2(shown.contains("Datensatz=2"), qPrintable(shown.join('|')));
  QVERIFY2(shown.contains("Name=P2"), qPrintable(shown.join('|')));
  QVERIFY2(shown.contains("X=8.20000"), qPrintable(shown.join('|')));
}

void TestMap::clusterCountsAndZoomsIn() {
  Folder folder;
  QByteArray csv;
  for (int k = 0; k < 500; ++k) csv += CsvAt("P" + QByteArray::number(k), "8.5" + QByteArray::number(k % 10), "50.5");
  const QString path = folder.Write("many.csv", csv);
  MapWindow window;
  window.show();
  window.ShowSource({CsvSource(path), false});
  WAIT_VERIFY(!window.Loading());
  QVERIFY(poi::test::WaitExposed(window));
  Viewport view = window.mapView->viewport();
  view.zoom = 5;
  view.centerX = WorldX(8.5);
  view.centerY = WorldY(50.5);
  window.mapView->SetViewport(view);
  window.mapView->repaint();
  // At zoom 5 the 500 points are one mark, and a click zooms in on it.
  const QPoint at = OnScreen(window.mapView->viewport(), 8.5, 50.5).toPoint();
  QTest::mouseClick(window.mapView, Qt::LeftButton, {}, at);
  QCOMPARE(window.mapView->viewport().zoom, 7);
  QVERIFY(window.detailsTable->isHidden());
}

void TestMap::pictureMatchesGolden() {
  // Three points in Germany, one outside, the Germany box and a marked
  // record, over the outline: no text, so that the picture does not
  // depend on the fonts at hand.
  auto points = std::make_shared<MapPoints>();
  points->Append(6.95803, 50.94133, 1);
  points->Append(13.37770, 52.51628, 2);
  points->Append(11.57549, 48.13743, 3);
  points->Append(2.35222, 48.85661, 4);
  points->Publish();
  MapView view;
  view.resize(320, 240);
  view.SetPoints(points);
  view.SetGermanyBox(true);
  view.SetHighlight(2);
  view.SetViewport(Fitted(2.0, 47.0, 15.5, 55.5, 320, 240));
  QImage picture(320, 240, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&picture);
  view.Render(painter);
  painter.end();
  // Antialiased edges may fall a little differently with another Qt or
  // platform: a channel may be off by 48, and half a per cent of the
  // pixels may differ more.
  const auto d = CompareWithGolden(picture, QStringLiteral(POI_GOLDEN_MAP_DIR "/points-germany.png"), 48);
  QVERIFY2(d.Within(0.005), qPrintable(d.Describe()));
  // The marks are where they belong: Berlin's point is red inside its ring.
  const QPointF berlin = OnScreen(view.viewport(), 13.37770, 52.51628);
  const QColor centre = picture.pixelColor(berlin.toPoint());
  QVERIFY2(centre.red() > 150 && centre.green() < 100, qPrintable(centre.name()));
}

void TestMap::consentIsAskedOnceAndKept() {
  TileServer server;
  QSettings store = MapStore();
  store.clear();
  store.setValue(QStringLiteral("kachelUrl"), server.UrlTemplate());
  int asked = 0;
  {
    MapWindow window;
    window.askConsent = [&](const QString& host) {
      ++asked;
      return host != QLatin1String("127.0.0.1");  // no
    };
    window.show();
    QCOMPARE(asked, 1);
    QVERIFY(!window.tilesButton->isChecked());
  }
  QCOMPARE(MapStore().value(QStringLiteral("kachelnErlaubt")).toBool(), false);
  {
    MapWindow window;
    window.askConsent = [&](const QString&) { return ++asked, true; };
    window.show();
    QCOMPARE(asked, 1);  // the answer was kept
    QTest::qWait(200);
    QVERIFY(server.paths().isEmpty());
    // Loading tiles later is asked for again, and kept.
    window.tilesButton->click();
    QCOMPARE(asked, 2);
    QVERIFY(window.tilesButton->isChecked());
    QCOMPARE(MapStore().value(QStringLiteral("kachelnErlaubt")).toBool(), true);
    WAIT_VERIFY(!server.paths().isEmpty());
  }
}

void TestMap::tilesComeFromTheServer() {
  TileServer server;
  QSettings store = MapStore();
  store.setValue(QStringLiteral("kachelUrl"), server.UrlTemplate());
  store.setValue(QStringLiteral("kachelnErlaubt"), true);
  Folder folder;
  const QString path = folder.Write("in.csv", CsvRecords(3));
  MapWindow window;
  window.askConsent = [](const QString&) -> bool { throw std::logic_error("asked again"); };
  window.show();
  QVERIFY(window.tilesButton->isChecked());
  window.ShowSource({CsvSource(path), false});
  WAIT_VERIFY(!window.Loading());
  const std::size_t visible = VisibleTiles(window.mapView->viewport()).size();
  WAIT_VERIFY(server.paths().size() >= qsizetype(visible));
  QVERIFY(server.mostOpenAtOnce() <= TileSource::kConnections);
  for (const QByteArray& agent : server.userAgents()) QVERIFY2(agent.startsWith("poi-converter/"), agent.constData());
  QCOMPARE(server.userAgents().size(), server.paths().size());
  // The picture shows the tiles, with the attribution in its corner.
  WAIT_VERIFY([&] {
    QImage picture(window.mapView->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    window.mapView->Render(painter);
    return picture.pixelColor(5, 5) == TileServer::TileColour();
  }());
  QImage picture(window.mapView->size(), QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&picture);
  window.mapView->Render(painter);
  painter.end();
  const QColor corner = picture.pixelColor(picture.width() - 2, picture.height() - 2);
  QVERIFY2(corner.green() > 200 && corner.red() > 200, qPrintable(corner.name()));
}

void TestMap::noTileBeyondTheView() {
  TileServer server;
  QTemporaryDir cache;
  TileSource source(server.UrlTemplate(), cache.path());
  // The view moved on before the first answers came: of the first view's
  // tiles only those already asked for are fetched.
  source.Want({{4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {4, 5, 0}});
  source.Want({{4, 9, 9}, {4, 9, 10}, {4, 10, 9}});
  WAIT_VERIFY(source.Tile({4, 9, 9}) && source.Tile({4, 9, 10}) && source.Tile({4, 10, 9}));
  QTest::qWait(150);
  QCOMPARE(server.paths().size(), qsizetype(2 + 3));
  QVERIFY(server.paths().contains("/tiles/4/0/0.png") && server.paths().contains("/tiles/4/1/0.png"));
  QVERIFY(server.mostOpenAtOnce() <= TileSource::kConnections);
}

void TestMap::cacheHonoursExpiry() {
  TileServer server;
  QTemporaryDir cache;
  const TileKey fresh{1, 0, 0};
  {
    TileSource first(server.UrlTemplate("tiles"), cache.path());
    TileSource firstStale(server.UrlTemplate("stale"), cache.path() + "/stale");
    first.Want({fresh});
    firstStale.Want({fresh});
    WAIT_VERIFY(first.Tile(fresh) && firstStale.Tile(fresh));
  }
  // A new start: nothing in memory, the disk cache as the first one left it.
  TileSource second(server.UrlTemplate("tiles"), cache.path());
  TileSource secondStale(server.UrlTemplate("stale"), cache.path() + "/stale");
  second.Want({fresh});
  secondStale.Want({fresh});
  WAIT_VERIFY(second.Tile(fresh) && secondStale.Tile(fresh));
  QCOMPARE(server.requestsFor("/tiles/1/0/0.png"), 1);  // fresh for an hour: from the cache
  QCOMPARE(server.requestsFor("/stale/1/0/0.png"), 2);  // expired at once: asked again
}

void TestMap::browseMarksTheRecordOnTheMap() {
  Folder folder;
  const QString path = folder.Write("in.csv", CsvRecords(4));
  poi::test::ModalAnswerer answerer;
  poi::test::Windows w;
  poi::test::Show(w);
  w.form.mapAction->trigger();
  QCOMPARE(w.form.mapWindow()->statusLabel->text(), QString("Keine Eingabedatei gewählt"));
  w.form.inputPathEdit->setText(path);
  w.form.mapAction->trigger();
  poi::map::MapWindow* map = w.form.mapWindow();
  QVERIFY(map != nullptr);
  WAIT_VERIFY(!map->Loading());
  QCOMPARE(map->points()->size(), std::uint64_t{4});
  QVERIFY(!map->mapView->germanyBox());
  w.form.germanyOnlyRadio->setChecked(true);
  QVERIFY(map->mapView->germanyBox());
  w.form.browseRadio->setChecked(true);
  std::vector<std::uint64_t> marked;
  poi::test::BrowseDriver driver(w.form, 3);
  driver.atRecord = [&](const poi::test::BrowseDriver::Seen&) { marked.push_back(map->mapView->highlight()); };
  QTimer::singleShot(0, &w.form, [&] { w.form.startButton->click(); });
  WAIT_COMPARE(marked.size(), std::size_t{3});
  QCOMPARE(marked, (std::vector<std::uint64_t>{1, 2, 3}));
}

void TestMap::dialogMapsInputsAndOutput() {
  Folder folder;
  const QString csv = folder.Write("a.csv", CsvRecords(3));
  const QString gpx = folder.Write("b.gpx", R"(<?xml version="1.0"?>
<gpx version="1.1" creator="t" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="48.1" lon="11.5"><name>X</name></wpt><wpt lat="53.5" lon="10.0"><name>Y</name></wpt></gpx>
)");
  poi::ConvertDialog dialog;
  dialog.show();
  dialog.AddInputs({csv, gpx});
  dialog.SetOutput(folder.Path("out.geojson"));
  QVERIFY(!dialog.mapOutputButton->isEnabled());
  dialog.mapInputsButton->click();
  QVERIFY(dialog.mapWindow() != nullptr);
  WAIT_VERIFY(!dialog.mapWindow()->Loading());
  QCOMPARE(dialog.mapWindow()->points()->size(), std::uint64_t{5});
  dialog.startButton->click();
  WAIT_VERIFY(!dialog.RunInProgress());
  QVERIFY(dialog.mapOutputButton->isEnabled());
  dialog.mapOutputButton->click();
  WAIT_VERIFY(!dialog.mapWindow()->Loading());
  QCOMPARE(dialog.mapWindow()->points()->size(), std::uint64_t{5});
  QVERIFY(dialog.mapWindow()->windowTitle().contains("out.geojson"));
}

QTEST_MAIN(TestMap)
#include "tst_map.moc"
