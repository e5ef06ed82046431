// The filters of lists: by box, by distance, by the polygons of a file, and
// by the fields and properties of a record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "geo/geodesic.h"
#include "lists/place_filter.h"
#include "lists/where_filter.h"
#include "poi/errors.h"
#include "test_util.h"

namespace poi {
namespace {

using test::TempDir;
using test::WriteFile;

// A quiet NaN fails every ordered comparison. A filter that only asks whether a point lies outside
// its bounds would therefore keep it, so each filter is checked with NaN in either coordinate.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The root comes from the POI_TEST_DATA macro, which the build defines. The file name is appended
// to it under data/lists.
std::string ListData(std::string_view name) { return std::string(POI_TEST_DATA) + "/data/lists/" + std::string(name); }

// The message of the OptionError that `f` throws, or a failure.
template <typename F>
std::string OptionMessage(F&& f) {
  // Only OptionError is caught. Any other exception leaves the lambda and fails the test through
  // gtest's own handler.
  try {
    f();
  } catch (const OptionError& e) {
    return e.message;
  }
  // If `f` throws nothing, a fixed text comes back. EXPECT_EQ then prints a visible mismatch
  // instead of the test passing or aborting.
  return "(kein Fehler)";
}

// Maps an IoError to a fixed marker and any other PoiError to its what() text. A test that expects
// a parse message then fails visibly when the file could not be read at all. Catch clauses are
// tried in order, so the IoError clause is checked first.
template <typename F>
std::string PoiMessage(F&& f) {
  try {
    f();
  } catch (const IoError&) {
    return "(IoError)";
  } catch (const PoiError& e) {
    return e.what();
  }
  return "(kein Fehler)";
}

// ---- --bbox -------------------------------------------------------------------

TEST(BoxFilter, ParsesWestSouthEastNorth) {
  // The four numbers come in the order west, south, east, north. The exact EXPECT_EQ on doubles
  // holds because parsing "5.8" yields the same double as the literal 5.8.
  const BoxSpec b = ParseBox("5.8,47.2,15.1,55.1");
  EXPECT_EQ(b.west, 5.8);
  EXPECT_EQ(b.south, 47.2);
  EXPECT_EQ(b.east, 15.1);
  EXPECT_EQ(b.north, 55.1);
  // Across 180°: west beyond east is a box of its own, no mistake.
  EXPECT_EQ(ParseBox("170,-20,-170,-10").west, 170);
}

// Every malformed text produces the same frame: the option, the text echoed in quotes, then a
// hint. Wrong counts, non-numbers, the wrong separator and the empty string share the shape hint.
// Values out of range get the longer hint with the ranges. Only a south above the north gets the
// last hint, since west beyond east is a valid box.
TEST(BoxFilter, WrongBoxesSayWhatIsExpected) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1,2,3", "W,S,E,N in Grad"},
      {"1,2,3,4,5", "W,S,E,N in Grad"},
      {"0,0,1,x", "W,S,E,N in Grad"},
      {"0;0;1;1", "W,S,E,N in Grad"},
      {"", "W,S,E,N in Grad"},
      {"-181,0,0,1", "W,S,E,N in Grad, L\xC3\xA4ngen von -180 bis 180, Breiten von -90 bis 90"},
      {"0,-91,1,0", "W,S,E,N in Grad, L\xC3\xA4ngen von -180 bis 180, Breiten von -90 bis 90"},
      {"0,0,180.5,1", "W,S,E,N in Grad, L\xC3\xA4ngen von -180 bis 180, Breiten von -90 bis 90"},
      {"0,5,1,4", "W,S,E,N mit S s\xC3\xBC" "dlich von N"},
  };
  // The expected message is built from each case's own text, so the check also proves the input is
  // echoed verbatim.
  for (const Case& c : cases) {
    EXPECT_EQ(OptionMessage([&] { ParseBox(c.text); }),
              "ung\xC3\xBCltiger Wert f\xC3\xBCr --bbox: '" + std::string(c.text) + "' (erwartet: " + c.expected + ")");
  }
}

// Borders count as inside on all four sides. When west exceeds east, the box runs across 180°, and
// 180 and -180 both name the date line.
TEST(BoxFilter, KeepsInsideAndOnTheBorder) {
  struct Case {
    BoxSpec box;
    double lon, lat;
    bool kept;
    const char* what;
  } cases[] = {
      {{5, 47, 15, 55}, 10, 50, true, "inside"},
      {{5, 47, 15, 55}, 5, 50, true, "on the west border"},
      {{5, 47, 15, 55}, 15, 50, true, "on the east border"},
      {{5, 47, 15, 55}, 10, 47, true, "on the south border"},
      {{5, 47, 15, 55}, 10, 55, true, "on the north border"},
      {{5, 47, 15, 55}, 15, 55, true, "a corner"},
      {{5, 47, 15, 55}, 4.999999, 50, false, "west"},
      {{5, 47, 15, 55}, 15.000001, 50, false, "east"},
      {{5, 47, 15, 55}, 10, 46.999999, false, "south"},
      {{5, 47, 15, 55}, 10, 55.000001, false, "north"},
      {{5, 47, 15, 55}, kNaN, 50, false, "NaN longitude"},
      {{5, 47, 15, 55}, 10, kNaN, false, "NaN latitude"},
      // Across 180°.
      {{170, -20, -170, -10}, 175, -15, true, "across 180: west of it"},
      {{170, -20, -170, -10}, -175, -15, true, "across 180: east of it"},
      {{170, -20, -170, -10}, 180, -15, true, "across 180: on it as 180"},
      {{170, -20, -170, -10}, -180, -15, true, "across 180: on it as -180"},
      {{170, -20, -170, -10}, 170, -20, true, "across 180: the south-west corner"},
      {{170, -20, -170, -10}, -170, -10, true, "across 180: the north-east corner"},
      {{170, -20, -170, -10}, 0, -15, false, "across 180: the other side of the earth"},
      {{170, -20, -170, -10}, 169.9, -15, false, "across 180: west of the box"},
      {{170, -20, -170, -10}, -169.9, -15, false, "across 180: east of the box"},
      {{170, -20, -170, -10}, 175, -9, false, "across 180: north of the box"},
      // A box that ends at the date line holds it under either name.
      {{170, 0, 180, 10}, -180, 5, true, "ending at 180: -180"},
      {{-180, 0, -170, 10}, 180, 5, true, "beginning at -180: 180"},
      {{-180, -90, 180, 90}, 123.4, -89, true, "the whole earth"},
  };
  for (const Case& c : cases) {
    // The filter is reached through a pointer. option() names the command-line option it came
    // from.
    const auto filter = MakeBoxFilter(c.box);
    EXPECT_EQ(filter->Keeps(c.lon, c.lat), c.kept) << c.what;
    EXPECT_EQ(filter->option(), "--bbox");
  }
}

// ---- --near -------------------------------------------------------------------

TEST(NearFilter, ParsesCentreAndRadius) {
  // A bare number and the suffix m both mean metres, and km multiplies by 1000. For example,
  // "2.5km" gives 2.5 × 1000 = 2500 exactly in double, so EXPECT_EQ can compare it without
  // tolerance.
  struct Case {
    const char* text;
    double lon, lat, radius;
  } cases[] = {
      {"6.95,50.94,500", 6.95, 50.94, 500},
      {"6.95,50.94,500m", 6.95, 50.94, 500},
      {"6.95,50.94,2.5km", 6.95, 50.94, 2500},
      {"-180,-90,0", -180, -90, 0},
  };
  for (const Case& c : cases) {
    const NearSpec n = ParseNear(c.text);
    EXPECT_EQ(n.lon, c.lon) << c.text;
    EXPECT_EQ(n.lat, c.lat) << c.text;
    EXPECT_EQ(n.radius, c.radius) << c.text;
  }
}

// There are three hints. The shape hint covers a wrong count or non-numbers. The radius hint
// covers an empty or negative radius or an unknown unit such as mi. The range hint covers a centre
// outside the degree ranges.
TEST(NearFilter, WrongValuesSayWhatIsExpected) {
  const std::string shape = "LON,LAT,RADIUS in Grad und Metern";
  const std::string radius = "LON,LAT,RADIUS mit RADIUS in Metern, etwa 500, 500m oder 2.5km";
  const std::string range = "LON,LAT,RADIUS mit LON von -180 bis 180 und LAT von -90 bis 90";
  struct Case {
    const char* text;
    const std::string& expected;
  } cases[] = {
      {"6.95,50.94", shape},  {"500", shape},          {"a,b,500", shape},      {"6.95,50.94,1,500", shape},
      {"", shape},            {"6.95,50.94,", radius}, {"6.95,50.94,-5", radius}, {"6.95,50.94,5mi", radius},
      {"181,0,5", range},     {"0,-90.5,5", range},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionMessage([&] { ParseNear(c.text); }),
              "ung\xC3\xBCltiger Wert f\xC3\xBCr --near: '" + std::string(c.text) + "' (erwartet: " + c.expected + ")");
  }
}

// These are worked distances at latitude 50.94. One hundredth of a degree north is about 1,113 m.
// East, cos 50.94 ≈ 0.63 shrinks a degree, so 0.013° is about 913 m and 0.015° about 1,054 m.
// Across 180° or over the pole, 0.02° of arc is about 2.2 km.
TEST(NearFilter, KeepsWithinTheRadiusAndOnIt) {
  struct Case {
    NearSpec around;
    double lon, lat;
    bool kept;
    const char* what;
  } cases[] = {
      {{6.95, 50.94, 1000}, 6.95, 50.94, true, "the centre"},
      {{6.95, 50.94, 1000}, 6.95, 50.95, false, "0.01 degrees north: 1,113 m"},
      {{6.95, 50.94, 1200}, 6.95, 50.95, true, "0.01 degrees north within 1,200 m"},
      {{6.95, 50.94, 1000}, 6.963, 50.94, true, "0.013 degrees east: 913 m"},
      {{6.95, 50.94, 1000}, 6.965, 50.94, false, "0.015 degrees east: 1,054 m"},
      {{6.95, 50.94, 0}, 6.95, 50.94, true, "radius 0: the centre itself"},
      {{179.99, 0, 5000}, -179.99, 0, true, "across 180: 2.2 km"},
      {{-179.99, 0, 5000}, 179.99, 0, true, "across 180 the other way"},
      {{0, 89.99, 5000}, 180, 89.99, true, "over the pole: 2.2 km"},
      {{0, 89.99, 1000}, 180, 89.99, false, "over the pole: not within 1 km"},
      {{0, 0, 20'100'000}, 180, 0, true, "the antipode within half the meridian and more"},
      {{6.95, 50.94, 1000}, kNaN, 50.94, false, "NaN longitude"},
      {{6.95, 50.94, 1000}, 6.95, kNaN, false, "NaN latitude"},
      {{6.95, 50.94, 20'000'000}, 6.95, 95, false, "no latitude"},
  };
  // The radius is inclusive, which is why radius 0 still keeps the centre. A latitude of 95 is
  // dropped even under a 20,000 km radius that would otherwise reach it.
  for (const Case& c : cases) {
    const auto filter = MakeNearFilter(c.around);
    EXPECT_EQ(filter->Keeps(c.lon, c.lat), c.kept) << c.what;
    EXPECT_EQ(filter->option(), "--near");
  }
}

// The degree bounds that spare most records the trigonometry must never
// drop a point that the distance keeps: compared with the distance alone on
// points round the circle's edge, near the poles and across 180°.
TEST(NearFilter, DegreeBoundsAgreeWithTheDistance) {
  struct Centre {
    double lon, lat, radius;
  } centres[] = {
      {6.95, 50.94, 500},   {6.95, 50.94, 25'000},   {0, 0, 100'000},    {179.9, -17, 50'000},
      {-179.9, 65, 80'000}, {10, 89.5, 150'000},     {10, -89.9, 30'000}, {100, 30, 3'000'000},
      {-60, -30, 6'000'000}, {20, 40, 7'000'000},
  };
  // A fixed seed makes every run draw the same 4,000 points per centre, so a disagreement can be
  // reproduced.
  std::mt19937_64 rng(19);
  std::uniform_real_distribution<double> unit(0, 1);
  for (const Centre& c : centres) {
    const auto filter = MakeNearFilter({c.lon, c.lat, c.radius});
    // Points at up to twice the radius, in every direction, as degrees of a
    // sphere: about half of them within.
    const double spread = 2 * c.radius / kMeanEarthRadius * 180 / std::numbers::pi;
    int within = 0, disagree = 0;
    for (int i = 0; i < 4000; ++i) {
      // Clamping keeps latitudes legal near the poles. It also piles some points exactly onto ±90,
      // which tests the pole itself.
      const double lat = std::clamp(c.lat + (unit(rng) * 2 - 1) * spread, -90.0, 90.0);
      // A degree of longitude shrinks with cos(latitude), so dividing by it widens the east-west
      // spread to the same ground distance. The floor of 1e-3 avoids dividing by almost nothing at
      // centres such as -89.9.
      const double cosLat = std::max(std::cos(c.lat * std::numbers::pi / 180), 1e-3);
      // The offset is capped at 180°. With the centre in [-180, 180], the result lies in [-360,
      // 360], so one add or subtract of 360 below brings it back into range.
      double lon = c.lon + (unit(rng) * 2 - 1) * std::min(spread / cosLat, 180.0);
      if (lon > 180) lon -= 360;
      if (lon < -180) lon += 360;
      // The reference is the ellipsoid distance itself, with <= to match the inclusive border. Any
      // shortcut in Keeps must give the same answer.
      const bool expected = EllipsoidDistance(c.lon, c.lat, lon, lat) <= c.radius;
      within += expected;
      disagree += filter->Keeps(lon, lat) != expected;
    }
    EXPECT_EQ(disagree, 0) << c.lon << "," << c.lat << "," << c.radius;
    // At least 200 of the 4,000 points must fall within. Otherwise the zero-disagreement check
    // could pass on a filter that drops everything.
    EXPECT_GT(within, 200) << "too few points within " << c.lon << "," << c.lat << "," << c.radius;
    // A point at exactly the radius is on the border, and inside.
    const double edgeLat = std::clamp(c.lat + spread / 3, -90.0, 90.0);
    const auto onBorder = MakeNearFilter({c.lon, c.lat, EllipsoidDistance(c.lon, c.lat, c.lon, edgeLat)});
    EXPECT_TRUE(onBorder->Keeps(c.lon, edgeLat)) << c.lon << "," << c.lat;
  }
}

// ---- --within -----------------------------------------------------------------

struct WithinCase {
  // One probe point, whether the filter must keep it, and a label printed on failure.
  double lon, lat;
  bool kept;
  const char* what;
};

// The same areas in each of the three formats: a square 0..10 with a hole
// 4..6, a square 20..22 and a triangle (30,0) (32,0) (31,2).
constexpr WithinCase kAreaCases[] = {
    {5, 2, true, "inside the square"},
    {5, 5, false, "in the hole"},
    {4, 5, true, "on the hole's border"},
    {6, 6, true, "on a corner of the hole"},
    {0, 5, true, "on the outer border"},
    {10, 10, true, "on an outer corner"},
    {10.000001, 5, false, "just east of the square"},
    {-1, 5, false, "west of everything"},
    {5, 10.5, false, "north of the square"},
    {21, 1, true, "inside the small square"},
    {22, 2, true, "on a corner of the small square"},
    {15, 1, false, "inside the line, which is no area"},
    {31, 1, true, "inside the triangle"},
    {30.5, 1, true, "on the triangle's slanted edge"},
    {30.4, 1, false, "beside the triangle's slanted edge"},
    {31, 2.0000001, false, "above the triangle's top"},
    {50, 50, false, "on the point, which is no area"},
    {kNaN, 5, false, "NaN longitude"},
    {5, kNaN, false, "NaN latitude"},
};

// The parameter is the file name under data/lists.
class WithinFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(WithinFormats, HolesAreOutAndBordersIn) {
  const auto filter = LoadWithinFilter(ListData(GetParam()));
  EXPECT_EQ(filter->option(), "--within");
  for (const WithinCase& c : kAreaCases) EXPECT_EQ(filter->Keeps(c.lon, c.lat), c.kept) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Files, WithinFormats, ::testing::Values("areas.geojson", "areas.kml", "areas.poly"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(name.find('.') + 1);
                         });

// Each file is copied under an extension of another format, or an unknown one. The same
// expectations must still hold, so the loader has to detect the format from the bytes.
TEST(WithinFilter, FormatComesFromTheContentNotTheName) {
  TempDir dir;
  const std::pair<const char*, const char*> swaps[] = {
      {"areas.geojson", "gebiet.txt"}, {"areas.kml", "gebiet.geojson"}, {"areas.poly", "gebiet.kml"}};
  for (const auto& [from, to] : swaps) {
    WriteFile(dir / to, test::ReadFile(ListData(from)));
    const auto filter = LoadWithinFilter(dir / to);
    for (const WithinCase& c : kAreaCases) EXPECT_EQ(filter->Keeps(c.lon, c.lat), c.kept) << from << ": " << c.what;
  }
}

// In the file, the polygon runs from 177 to 183 in longitude. A point given as -179 must be
// matched as 181, and one given as -177 lies on the edge written as 183.
TEST(WithinFilter, PolygonAcrossTheDateLine) {
  const auto filter = LoadWithinFilter(ListData("across180.poly"));
  const WithinCase cases[] = {
      {178, -18, true, "west of 180"},   {-179, -18, true, "east of 180, written as 181 in the file"},
      {180, -18, true, "on 180"},        {-180, -18, true, "on -180"},
      {-177, -18, true, "on the border at 183"},
      {-176, -18, false, "beyond 183"},  {176, -18, false, "before 177"},
      {-179, -14, false, "north of it"},
  };
  for (const WithinCase& c : cases) EXPECT_EQ(filter->Keeps(c.lon, c.lat), c.kept) << c.what;
}

// Insel.poly has an outer ring 0..10, the hole !2 at 2..8, and a ring 3 at 4..6 that is not marked
// as a hole. Under even-odd counting, (5,5) lies inside all three rings, an odd count, so it is
// kept. Within the geojson file, by contrast, each feature is tested on its own and the results
// are joined.
TEST(WithinFilter, IslandInALakeAndOverlappingFeatures) {
  TempDir dir;
  // A .poly counts even-odd over its rings: an island in the hole is in.
  WriteFile(dir / "insel.poly",
            "insel\n1\n0 0\n10 0\n10 10\n0 10\nEND\n!2\n2 2\n8 2\n8 8\n2 8\nEND\n3\n4 4\n6 4\n6 6\n4 6\nEND\nEND\n");
  // Two features that overlap: their union, not even-odd between them.
  WriteFile(dir / "ueberlappend.geojson",
            R"({"type":"FeatureCollection","features":[
{"type":"Feature","geometry":{"type":"Polygon","coordinates":[[[0,0],[10,0],[10,10],[0,10],[0,0]]]}},
{"type":"Feature","geometry":{"type":"Polygon","coordinates":[[[5,0],[15,0],[15,10],[5,10],[5,0]]]}}]})");
  const auto island = LoadWithinFilter(dir / "insel.poly");
  EXPECT_TRUE(island->Keeps(1, 1)) << "land";
  EXPECT_FALSE(island->Keeps(3, 3)) << "lake";
  EXPECT_TRUE(island->Keeps(5, 5)) << "island";
  const auto overlap = LoadWithinFilter(dir / "ueberlappend.geojson");
  EXPECT_TRUE(overlap->Keeps(7, 5)) << "in both";
  EXPECT_TRUE(overlap->Keeps(2, 5)) << "in the first";
  EXPECT_TRUE(overlap->Keeps(12, 5)) << "in the second";
  EXPECT_FALSE(overlap->Keeps(16, 5));
}

TEST(WithinFilter, WrongFilesNameTheFileAndTheLine) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* content;
    const char* message;  // after "Polygondatei PATH"
  } cases[] = {
      {"leer.poly", "", ": Die Datei enth\xC3\xA4lt kein Polygon"},
      {"nur_name.poly", "gebiet\n", ", Zeile 1: Die Datei endet vor dem END des Polygons"},
      {"ohne_end.poly", "gebiet\n1\n0 0\n1 0\n1 1\n", ", Zeile 5: Die Datei endet vor dem END des Rings"},
      {"ohne_schluss.poly", "gebiet\n1\n0 0\n1 0\n1 1\nEND\n", ", Zeile 6: Die Datei endet vor dem END des Polygons"},
      {"semikolon.poly", "gebiet\n1\n0 0\n1;0\n1 1\nEND\nEND\n",
       ", Zeile 4: Erwartet werden L\xC3\xA4nge und Breite oder END"},
      {"drei_zahlen.poly", "gebiet\n1\n0 0 0\nEND\nEND\n", ", Zeile 3: Erwartet werden L\xC3\xA4nge und Breite oder END"},
      {"zwei_ecken.poly", "gebiet\n1\n0 0\n1 1\n0 0\nEND\nEND\n", ", Zeile 2: Ein Ring hat weniger als drei Ecken"},
      {"ohne_ringname.poly", "gebiet\n0 0\n1 0\n1 1\nEND\nEND\n",
       ", Zeile 2: Erwartet wird der Name eines Rings oder END, nicht eine Ecke"},
      {"loch_zuerst.poly", "gebiet\n!1\n0 0\n1 0\n1 1\nEND\nEND\n",
       ", Zeile 2: Ein Loch (!) vor dem ersten Ring des Polygons"},
      {"leeres_polygon.poly", "gebiet\nEND\n", ", Zeile 2: Ein Polygon ohne Ring"},
      {"meter.poly", "gebiet\n1\n773000 6600000\n1 0\n1 1\nEND\nEND\n",
       ", Zeile 3: Die Ecke 773000, 6600000 liegt nicht in Grad (L\xC3\xA4nge bis \xC2\xB1" "360, Breite bis \xC2\xB1" "90)"},
      {"punkte.geojson", R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]}})",
       ": Die Datei enth\xC3\xA4lt kein Polygon"},
      {"flach.geojson", "{\"type\": \"Polygon\",\n \"coordinates\": [[0,0],[1,0],[1,1],[0,0]]}",
       ", Zeile 2: Die Koordinaten eines Polygon haben nicht die Form [[[L\xC3\xA4nge, Breite], \xE2\x80\xA6]]"},
      {"multi.geojson", "{\"type\": \"MultiPolygon\",\n\n \"coordinates\": [[[0,0],[1,0],[1,1],[0,0]]]}",
       ", Zeile 3: Die Koordinaten eines MultiPolygon haben nicht die Form [[[[L\xC3\xA4nge, Breite], \xE2\x80\xA6]]]"},
      {"ecke.geojson", "{\"type\": \"Polygon\", \"coordinates\": [[[0],[1,0],[1,1],[0,0]]]}",
       ", Zeile 1: Die Koordinaten eines Polygon haben nicht die Form [[[L\xC3\xA4nge, Breite], \xE2\x80\xA6]]"},
      {"text.geojson", "{\"type\": \"Polygon\",\n \"coordinates\": [[[\"0\",0],[1,0],[1,1],[0,0]]]}",
       ", Zeile 2: Koordinaten, die keine Zahlen sind"},
      {"kurz.geojson", "{\"type\": \"Polygon\", \"coordinates\": [[[0,0],[1,0],[0,0]]]}",
       ", Zeile 1: Ein Ring hat weniger als drei Ecken"},
      {"abgebrochen.geojson", "{\"type\": \"Polygon\",\n \"coordinates\": [[[0,0],[1,0],",
       ", Zeile 2: Das JSON endet vorzeitig"},
      {"ohne_aussen.kml",
       "<kml>\n<Placemark>\n<Polygon>\n<innerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1</coordinates>"
       "</LinearRing></innerBoundaryIs>\n</Polygon>\n</Placemark>\n</kml>\n",
       ", Zeile 5: Ein Polygon ohne outerBoundaryIs"},
      {"zahl.kml",
       "<kml><Polygon><outerBoundaryIs><LinearRing>\n<coordinates>0,0 1;0 1,1</coordinates>\n"
       "</LinearRing></outerBoundaryIs></Polygon></kml>",
       ", Zeile 2: '1;0' in <coordinates> ist keine Zahl"},
      {"breite.kml",
       "<kml><Polygon><outerBoundaryIs><LinearRing>\n<coordinates>0,0 1 1,1</coordinates>\n"
       "</LinearRing></outerBoundaryIs></Polygon></kml>",
       ", Zeile 2: Eine Ecke in <coordinates> ohne Breite"},
      {"linie.kml", "<kml><Placemark><LineString><coordinates>0,0 1,1</coordinates></LineString></Placemark></kml>",
       ": Die Datei enth\xC3\xA4lt kein Polygon"},
  };
  // Each case file is written fresh into the temporary directory. The expected text is then built
  // from that same path.
  for (const Case& c : cases) {
    const std::string path = dir / c.name;
    WriteFile(path, c.content);
    EXPECT_EQ(PoiMessage([&] { LoadWithinFilter(path); }), "Polygondatei " + path + c.message) << c.name;
  }
  // The parsers' own messages, with the file and the line.
  WriteFile(dir / "kaputt.geojson", "{\"type\": \"Polygon\",\n \"coordinates\": [[[0,0],[1,0]]] ]}");
  const std::string json = PoiMessage([&] { LoadWithinFilter(dir / "kaputt.geojson"); });
  // rfind with position 0 can only match at the start, so this is a starts-with test. The text
  // after the prefix comes from the JSON parser and is not fixed here.
  EXPECT_EQ(json.rfind("Polygondatei " + (dir / "kaputt.geojson") + ", Zeile 2: Fehlerhaftes JSON (", 0), 0u) << json;
  WriteFile(dir / "kaputt.kml", "<kml>\n<Polygon>\n</kml>\n");
  const std::string xml = PoiMessage([&] { LoadWithinFilter(dir / "kaputt.kml"); });
  EXPECT_EQ(xml.rfind("Polygondatei " + (dir / "kaputt.kml") + ", Zeile 3: ", 0), 0u) << xml;
}

// A file that does not exist must surface as an IoError, not as a parse message. The IoError must
// carry the path as it was given.
TEST(WithinFilter, MissingFileIsAnIoErrorWithItsPath) {
  TempDir dir;
  try {
    LoadWithinFilter(dir / "fehlt.poly");
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    // 2 is the value of ENOENT on common POSIX systems.
    EXPECT_EQ(e.code(), 2);
    EXPECT_EQ(e.path(), dir / "fehlt.poly");
  }
}

// A country's border: 10^5 corners, wiggling at several scales and jagged
// from corner to corner, with a lake of 10^3 corners. The index answers as
// the plain even-odd test over every edge does, for points spread over the
// box, and for every tenth corner, which lies on the border and so inside.
TEST(WithinFilter, LargePolygonAgreesWithTheTestOfEveryEdge) {
  // A fixed seed keeps both the jagged rings and the probe points the same on every run.
  std::mt19937_64 rng(100'000);
  std::uniform_real_distribution<double> jitter(-1, 1);
  // The ring has n corners at equal angles. Each corner's radius is modulated by sin(5a) with
  // amplitude 0.3 and sin(97a) with amplitude 0.08, plus jitter scaled by wiggle, and longitudes
  // are stretched by 1.5. The radius factor stays between about 0.62 and 1.43, so the result is
  // star-shaped around its centre and never crosses itself.
  auto ring = [&](std::size_t n, double lon, double lat, double radius, double wiggle) {
    std::vector<std::pair<double, double>> corners;
    for (std::size_t i = 0; i < n; ++i) {
      const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
      const double r = radius * (1 + 0.3 * std::sin(5 * a) + 0.08 * std::sin(97 * a) + wiggle * jitter(rng));
      corners.emplace_back(lon + r * std::cos(a) * 1.5, lat + r * std::sin(a));
    }
    return corners;
  };
  const auto border = ring(100'000, 10, 50, 3, 0.001);
  // The lake reaches at most 0.5 × 1.43 ≈ 0.72 from the centre. The border never comes closer than
  // 3 × 0.62 ≈ 1.86, so the lake lies wholly inside the land.
  const auto lake = ring(1'000, 10, 50, 0.5, 0.05);

  std::string poly = "land\n1\n";
  char line[80];
  // snprintf returns the number of characters written, which append copies from the buffer. The
  // format %.17g round-trips a double, so the corners in the file equal the ones in memory
  // exactly. That matters for the on-border corner checks further down.
  for (const auto& [x, y] : border) poly.append(line, std::snprintf(line, sizeof line, " %.17g %.17g\n", x, y));
  poly.append("END\n!2\n");
  for (const auto& [x, y] : lake) poly.append(line, std::snprintf(line, sizeof line, " %.17g %.17g\n", x, y));
  poly.append("END\nEND\n");
  TempDir dir;
  WriteFile(dir / "land.poly", poly);
  // This file is the only input. Everything after it compares the loaded filter against the
  // in-memory rings.
  const auto filter = LoadWithinFilter(dir / "land.poly");

  // This is the even-odd ray cast towards +x. j trails i, so each edge, including the closing one
  // from the last corner to the first, is visited once. The test (yi > y) != (yj > y) skips
  // horizontal edges, so the division never has yj == yi.
  auto crossings = [](const std::vector<std::pair<double, double>>& r, double x, double y) {
    bool odd = false;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
      const auto [xi, yi] = r[i];
      const auto [xj, yj] = r[j];
      if ((yi > y) != (yj > y) && x < xi + (y - yi) / (yj - yi) * (xj - xi)) odd = !odd;
    }
    return odd;
  };
  std::uniform_real_distribution<double> lon(4, 16), lat(46, 54);
  int inside = 0, expectedInside = 0, disagree = 0;
  for (int i = 0; i < 5'000; ++i) {
    const double x = lon(rng), y = lat(rng);
    // Inside the land but not inside the lake. Since the lake lies wholly inside the border, XOR
    // gives exactly that.
    const bool expected = crossings(border, x, y) != crossings(lake, x, y);
    expectedInside += expected;
    const bool kept = filter->Keeps(x, y);
    inside += kept;
    disagree += kept != expected;
  }
  EXPECT_EQ(disagree, 0);
  EXPECT_EQ(inside, expectedInside);
  // Neither all nor none: the test would then show nothing.
  EXPECT_GT(expectedInside, 1'000);
  EXPECT_LT(expectedInside, 4'000);
  int cornersKept = 0;
  // Every tenth corner gives 100,000 / 10 = 10,000 border corners and 1,000 / 10 = 100 lake
  // corners. Corners lie on a border, and borders count as inside, so all 10,100 must be kept.
  for (std::size_t i = 0; i < border.size(); i += 10) cornersKept += filter->Keeps(border[i].first, border[i].second);
  for (std::size_t i = 0; i < lake.size(); i += 10) cornersKept += filter->Keeps(lake[i].first, lake[i].second);
  EXPECT_EQ(cornersKept, 10'000 + 100);
}

// ---- --where ------------------------------------------------------------------

struct RecordSpec {
  // Text fields set by their enum, as the readers fill them.
  std::vector<std::pair<TextField, const char*>> fields;
  // Plain properties, added in listing order, so a repeated key keeps its first value first.
  std::vector<std::pair<const char*, const char*>> properties;
  // Properties marked as JSON values. For these, "null" and "0" are JSON literals rather than
  // plain text.
  std::vector<std::pair<const char*, const char*>> jsonProperties;
};

// The record is cleared before any field is set. It is returned with fields, plain properties and
// JSON properties in that order.
PoiRecord Make(const RecordSpec& spec) {
  PoiRecord r;
  r.Clear();
  for (const auto& [f, v] : spec.fields) r.SetText(f, v);
  for (const auto& [k, v] : spec.properties) r.AddProperty(k, v);
  for (const auto& [k, v] : spec.jsonProperties) r.AddProperty(k, v, PropertyKind::Json);
  return r;
}

// Keys and values compare case-sensitively, except where a field's alias such as Name is listed.
// The | splits whole alternative values. A value counts as present only when it is non-empty and
// not JSON null. The ~ pattern searches anywhere unless it is anchored.
TEST(WhereCondition, HoldsOnFieldsAndProperties) {
  using T = TextField;
  struct Case {
    const char* expression;
    RecordSpec record;
    bool holds;
  } cases[] = {
      {"amenity=fuel", {{}, {{"amenity", "fuel"}}, {}}, true},
      {"amenity=fuel", {{}, {{"amenity", "parking"}}, {}}, false},
      {"amenity=fuel", {{}, {{"Amenity", "fuel"}}, {}}, false},
      {"amenity=fuel", {{}, {{"amenity", "Fuel"}}, {}}, false},
      {"amenity=fuel", {}, false},
      {"amenity=fuel|charging_station", {{}, {{"amenity", "charging_station"}}, {}}, true},
      {"amenity=fuel|charging_station", {{}, {{"amenity", "fuel"}}, {}}, true},
      {"amenity=fuel|charging_station", {{}, {{"amenity", "fuel|charging_station"}}, {}}, false},
      {"amenity=fuel|charging_station", {{}, {{"amenity", "charging"}}, {}}, false},
      // The first property of a key counts, as elsewhere.
      {"amenity=fuel", {{}, {{"amenity", "parking"}, {"amenity", "fuel"}}, {}}, false},
      // Fields under every name the readers know them by.
      {"name~^Aral", {{{T::Name, "Aral Tankstelle"}}, {}, {}}, true},
      {"name~^Aral", {{{T::Name, "Shell"}}, {}, {}}, false},
      {"Name~^Aral", {{{T::Name, "Aral"}}, {}, {}}, true},
      {"city=K\xC3\xB6ln", {{{T::City, "K\xC3\xB6ln"}}, {}, {}}, true},
      {"addr:city=K\xC3\xB6ln", {{{T::City, "K\xC3\xB6ln"}}, {}, {}}, true},
      {"Ort=K\xC3\xB6ln", {{{T::City, "K\xC3\xB6ln"}}, {}, {}}, true},
      {"PLZ=50667", {{{T::PostCode, "50667"}}, {}, {}}, true},
      {"addr:street~stra\xC3\x9F" "e$", {{{T::Street, "Hauptstra\xC3\x9F" "e"}}, {}, {}}, true},
      {"poi:extra7=x", {{{T::Extra7, "x"}}, {}, {}}, true},
      {"description=frei", {{{T::Remark, "frei"}}, {}, {}}, true},
      // A field's key reaches a property of that key too: either value.
      {"name=Aral", {{{T::Name, "Esso"}}, {{"name", "Aral"}}, {}}, true},
      {"name=Aral", {{}, {{"name", "Aral"}}, {}}, true},
      {"name=Esso", {{{T::Name, "Esso"}}, {{"name", "Aral"}}, {}}, true},
      {"name=Shell", {{{T::Name, "Esso"}}, {{"name", "Aral"}}, {}}, false},
      // Present and absent: a value that is there.
      {"opening_hours", {{}, {{"opening_hours", "24/7"}}, {}}, true},
      {"opening_hours", {{}, {{"opening_hours", ""}}, {}}, false},
      {"opening_hours", {{}, {}, {{"opening_hours", "null"}}}, false},
      {"opening_hours", {{}, {}, {{"opening_hours", "0"}}}, true},
      {"opening_hours", {}, false},
      {"!disused", {}, true},
      {"!disused", {{}, {{"disused", "yes"}}, {}}, false},
      {"!disused", {{}, {{"disused", ""}}, {}}, true},
      {"name", {{{T::Name, "Aral"}}, {}, {}}, true},
      {"name", {{}, {{"name", "Aral"}}, {}}, true},
      {"name", {}, false},
      {"!name", {{{T::Name, "Aral"}}, {}, {}}, false},
      {"!name", {{}, {{"name", "Aral"}}, {}}, false},
      {"!name", {}, true},
      // An empty value never matches, not even a pattern for nothing.
      {"name~^$", {}, false},
      {"name~^$", {{{T::Name, "x"}}, {}, {}}, false},
      // PCRE2 over UTF-8, with Unicode classes.
      {"name~^M.ller$", {{{T::Name, "M\xC3\xBCller"}}, {}, {}}, true},
      {"name~^\\w+$", {{{T::Name, "M\xC3\xBCller"}}, {}, {}}, true},
      {"name~(?i)^aral", {{{T::Name, "ARAL"}}, {}, {}}, true},
      {"name~^aral", {{{T::Name, "ARAL"}}, {}, {}}, false},
      {"name~Aral", {{{T::Name, "Die Aral"}}, {}, {}}, true},
      {"ref~^B\\d+$", {{}, {{"ref", "B42"}}, {}}, true},
      {"ref~^B\\d+$", {{}, {{"ref", "B42a"}}, {}}, false},
      // A byte that is no UTF-8 matches nothing, and fails nothing.
      {"note~Aral", {{}, {{"note", "\xFF" "Aral"}}, {}}, true},
      {"note~^.Aral", {{}, {{"note", "\xFF" "Aral"}}, {}}, false},
  };
  for (const Case& c : cases) {
    const WhereCondition w = WhereCondition::Parse(c.expression);
    // text() must give back the expression exactly as written, since messages repeat it.
    EXPECT_EQ(w.text(), c.expression);
    EXPECT_EQ(w.Holds(Make(c.record)), c.holds) << c.expression;
  }
}

// A bad pattern appends the position where PCRE2 stopped. It is counted in characters from 1, so
// for ä( the end is reported at 3 where a byte count would give 4. Likewise, (Aral reports 6, one
// past its five characters.
TEST(WhereCondition, WrongExpressionsSayWhatIsExpected) {
  const std::string shape = "SCHL\xC3\x9C" "SSEL, !SCHL\xC3\x9C" "SSEL, SCHL\xC3\x9C" "SSEL=WERT[|WERT\xE2\x80\xA6] oder SCHL\xC3\x9C" "SSEL~AUSDRUCK";
  struct Case {
    const char* text;
    std::string expected;
  } cases[] = {
      {"", shape},
      {"=fuel", shape},
      {"~Aral", shape},
      {"!", shape},
      {"!amenity=fuel", shape},
      {"amenity!=fuel", shape},
      {"amenity=", shape},
      {"amenity=fuel||parking", shape},
      {"amenity=|fuel", shape},
      {"amenity=fuel|", shape},
      {"name~", shape},
      {"name~(Aral", shape + "; der Ausdruck nach ~ ist fehlerhaft bei Zeichen 6"},
      {"name~[a", shape + "; der Ausdruck nach ~ ist fehlerhaft bei Zeichen 3"},
      {"name~\xC3\xA4(", shape + "; der Ausdruck nach ~ ist fehlerhaft bei Zeichen 3"},
      {"name~a{2,1}", shape + "; der Ausdruck nach ~ ist fehlerhaft bei Zeichen 6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionMessage([&] { WhereCondition::Parse(c.text); }),
              "ung\xC3\xBCltiger Wert f\xC3\xBCr --where: '" + std::string(c.text) + "' (erwartet: " + c.expected + ")");
  }
}

// A pattern that backtracks without end, or a value too long for what the
// pattern asks of it, ends with an error after a bounded effort: it neither
// hangs, nor runs out of stack, nor answers a silent no.
TEST(WhereCondition, RegularExpressionsStopAtTheirLimits) {
  // The limit is the German tail of the message. The cases show that a step limit and a memory
  // limit are told apart.
  struct Case {
    const char* expression;
    std::string value;
    const char* limit;  // "" for none: an answer
    bool holds;
  } cases[] = {
      // Nested repetition: exponential in the length.
      {"name~^(a+)+$", std::string(40, 'a') + "b", "zu viele Schritte", false},
      // A step per byte at every start position: the square of 20,000.
      {"name~(?:1|z)+(?:x|y)", std::string(20'000, '1'), "zu viele Schritte", false},
      // A frame of backtracking per byte of a megabyte.
      {"name~^(?:a|b)*$", std::string(1'000'000, 'a'), "zu viel Speicher", false},
      // The same with 2,000 bytes is well within the limits.
      {"name~(?:1|z)+(?:x|y)", std::string(2'000, '1'), "", false},
      {"name~(?:1|z)+(?:x|y)", std::string(2'000, '1') + "x", "", true},
      // Long values are no problem for patterns that do not ask much.
      {"name~Aral$", std::string(1'000'000, 'b') + "Aral", "", true},
      {"name~^.*Aral", std::string(1'000'000, 'b') + "Aral", "", true},
      // Patterns whose search must be counted as a whole: their start
      // options, a \Q without \E and a comment of extended mode stay as
      // they are.
      {"name~(*UCP)a(?:b|c)+d", "a" + std::string(6'000, 'b') + "d", "", true},
      {"name~a(?:b|c)+\\Qd", "a" + std::string(6'000, 'b') + "d", "", true},
      {"name~(?x) a (?:b|c)+ d  # bis zum Ende", "a" + std::string(6'000, 'b') + "d", "", true},
      {"name~(?x) a (?:b|c)+ d  # bis zum Ende", "a" + std::string(6'000, 'b') + "e", "", false},
  };
  // Each case stores its value in the Name field of a freshly cleared record, so only the pattern
  // and the length vary.
  for (const Case& c : cases) {
    const WhereCondition w = WhereCondition::Parse(c.expression);
    PoiRecord r;
    r.Clear();
    r.SetText(TextField::Name, c.value);
    // The message repeats the whole --where expression, then the value's length in bytes, then
    // which limit was hit.
    const std::string prefix = std::string("--where ") + c.expression + ": Der regul\xC3\xA4re Ausdruck braucht";
    // A non-empty limit means Holds must throw. An empty one means it must answer, and the answer
    // is compared.
    if (*c.limit != 0) {
      EXPECT_EQ(PoiMessage([&] { w.Holds(r); }),
                prefix + " f\xC3\xBCr einen Wert von " + std::to_string(c.value.size()) + " Bytes " + c.limit)
          << c.expression;
    } else {
      EXPECT_EQ(w.Holds(r), c.holds) << c.expression;
    }
  }
}

// Parsed conditions are pushed into a vector as temporaries. They must still match and keep their
// text after moving, including the one holding a compiled pattern.
TEST(WhereCondition, ConditionsMoveIntoAList) {
  std::vector<WhereCondition> all;
  for (const char* text : {"amenity=fuel", "name~^Aral", "!disused"}) all.push_back(WhereCondition::Parse(text));
  PoiRecord r;
  r.Clear();
  r.SetText(TextField::Name, "Aral");
  r.AddProperty("amenity", "fuel");
  // All conditions must hold, and the first one that fails ends the check.
  auto holdAll = [&] {
    for (const WhereCondition& w : all) {
      if (!w.Holds(r)) return false;
    }
    return true;
  };
  EXPECT_TRUE(holdAll());
  // Adding disused=yes makes !disused fail, so the whole list no longer holds.
  r.AddProperty("disused", "yes");
  EXPECT_FALSE(holdAll());
  // The pattern condition in the middle still reports its text after the vector has moved it.
  EXPECT_EQ(all[1].text(), "name~^Aral");
}

}  // namespace
}  // namespace poi
