// OpenStreetMap in and out: which objects become POIs, how their tags fill
// the record, areas as a point inside, texts beyond Windows-1252, damaged
// files, the round trip of every byte through .osm and .osm.pbf, and of
// every tag, as a property of the record, from OSM to OSM.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli_in_process.h"
#include "formats/dat/dat_format.h"
#include "formats/osm/osm_coordinate.h"
#include "formats/osm/osm_format.h"
#include "formats/osm/osm_tag_filter.h"
#include "formats/run_notes.h"
#include "geo/area_point.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "poi/errors.h"
#include "poi/poi_record.h"
#include "poiconv_runner.h"
#include "test_util.h"

namespace poi {
namespace {

using test::CliResult;
using test::ReadFile;
using test::RunCliIn;
using test::TempDir;
using test::WriteFile;

// An .osm file of the given objects.
std::string OsmFile(std::string_view objects) {
  return std::string("<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"test\">\n")
      .append(objects)
      .append("</osm>\n");
}

// A node with tags given as "k=v" pairs.
std::string Node(int id, double lon, double lat, std::vector<std::pair<std::string, std::string>> tags = {}) {
  // std::to_string prints six decimals, so lat 48.1 is written as "48.100000". The attributes are
  // written lat before lon, while the parameters take lon first.
  std::string s = "<node id=\"" + std::to_string(id) + "\" lat=\"" + std::to_string(lat) + "\" lon=\"" +
                  std::to_string(lon) + "\">";
  // Keys and values are pasted without escaping. A value with '&' must already hold the entity, as
  // the "&amp;" in TagsFillTheRecord does.
  for (const auto& [k, v] : tags) s += "<tag k=\"" + k + "\" v=\"" + v + "\"/>";
  return s + "</node>\n";
}

// The CSV lines of a conversion, split.
std::vector<std::string> Lines(const std::string& text) {
  // Splits on CRLF, the row end of the CSV writer. A bare LF stays inside a line. A final CRLF
  // ends the loop without an empty last line, and empty text gives no lines.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The Name column of every POI, in order.
std::vector<std::string> Names(const std::string& csv) {
  std::vector<std::string> names;
  // The text before the first comma, or the whole line when it has none.
  for (const std::string& line : Lines(csv)) names.push_back(line.substr(0, line.find(',')));
  return names;
}

// Each test gets a fresh folder. Convert runs the command-line tool in-process in that folder, so
// bare file names in the arguments are files of dir.
class Osm : public ::testing::Test {
 protected:
  CliResult Convert(std::vector<std::string> args) { return RunCliIn(dir, args); }
  TempDir dir;
};

// ---- Which objects are POIs ---------------------------------------------

const std::string kMixedNodes = OsmFile(
    Node(1, 11.5, 48.1, {{"name", "Tanke"}, {"amenity", "fuel"}}) +
    Node(2, 11.6, 48.2) +
    Node(3, 11.7, 48.3, {{"shop", "bakery"}}) +
    Node(4, 11.8, 48.4, {{"name", "Museum"}, {"tourism", "museum"}}) +
    Node(5, 11.9, 48.5, {{"name", "Hotel"}, {"tourism", "hotel"}}) +
    Node(6, 12.0, 48.6, {{"shop", "kiosk"}, {"amenity", "fuel"}}) +
    Node(7, 12.1, 48.7, {{"highway", "bus_stop"}}));

// Without --osm-tags only the named nodes come out here, the same three as name=*. With a filter,
// a node is taken when any comma-separated entry matches, named or not. '|' lists alternative
// values and '*' stands for any value.
TEST_F(Osm, TagFiltersSelectNodes) {
  struct Case {
    const char* filter;  // null: no option
    // The Name column of each written POI, in order. An empty string is a POI without a name tag.
    std::vector<std::string> names;
  } cases[] = {
      {nullptr, {"Tanke", "Museum", "Hotel"}},
      {"amenity=fuel", {"Tanke", ""}},
      {"shop=*", {"", ""}},
      {"tourism=museum|hotel", {"Museum", "Hotel"}},
      {"tourism=hotel,shop=bakery", {"", "Hotel"}},
      {"amenity=fuel,shop=*", {"Tanke", "", ""}},
      {"highway=bus_stop", {""}},
      {"name=*", {"Tanke", "Museum", "Hotel"}},
      {"tourism=castle", {}},
  };
  WriteFile(dir / "in.osm", kMixedNodes);
  for (const Case& c : cases) {
    std::vector<std::string> args;
    // A null filter passes no option at all, which tests the default. An empty spec would be an
    // error, as ParseErrorsAreGerman shows.
    if (c.filter) args = {"--osm-tags", c.filter};
    args.insert(args.end(), {"in.osm", "out.csv"});
    const CliResult r = Convert(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Output follows file order, not filter order: tourism=hotel,shop=bakery gives node 3's empty
    // name before Hotel. Node 6 matches both entries of amenity=fuel,shop=* and is still written
    // once.
    EXPECT_EQ(Names(ReadFile(dir / "out.csv")), c.names) << (c.filter ? c.filter : "(default)");
  }
}

TEST(OsmTagFilter, ParseErrorsAreGerman) {
  struct Case {
    const char* spec;
    const char* message;
  } cases[] = {
      {"", "--osm-tags: leer; erwartet wird Schlüssel=Wert, etwa amenity=fuel"},
      {"amenity", "--osm-tags: 'amenity' ist nicht Schlüssel=Wert (Wert * für jeden, Werte mit | getrennt)"},
      {"amenity=fuel,", "--osm-tags: leerer Eintrag vor oder nach einem Komma"},
      {",amenity=fuel", "--osm-tags: leerer Eintrag vor oder nach einem Komma"},
      {"=fuel", "--osm-tags: '=fuel' hat keinen Schlüssel"},
      {"amenity=", "--osm-tags: 'amenity=' hat einen leeren Wert"},
      {"amenity=fuel||bar", "--osm-tags: 'amenity=fuel||bar' hat einen leeren Wert"},
      {"shop=*|bakery", "--osm-tags: 'shop=*|bakery': * steht nur allein, für jeden Wert"},
      {"n\xFFme", "--osm-tags: 'n?me' ist nicht Schlüssel=Wert (Wert * für jeden, Werte mit | getrennt)"},
      {"n\xC3\xA4me", "--osm-tags: 'näme' ist nicht Schlüssel=Wert (Wert * für jeden, Werte mit | getrennt)"},
  };
  // Every spec is refused with a PoiError whose text is compared whole. An invalid UTF-8 byte is
  // echoed as '?', while valid UTF-8 such as the umlaut is echoed as it stands; both lack '='.
  for (const Case& c : cases) {
    try {
      // Returning from Parse means the spec was accepted, which the next line reports as a
      // failure.
      OsmTagFilter::Parse(c.spec);
      ADD_FAILURE() << "accepted: " << c.spec;
    } catch (const PoiError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.spec;
    }
  }
  // Values may hold '=' and anything else but ',' and '|'.
  const OsmTagFilter f = OsmTagFilter::Parse("note=a=b,cuisine=caf\xC3\xA9");
  EXPECT_TRUE(f.Matches("note", "a=b"));
  EXPECT_TRUE(f.Matches("cuisine", "caf\xC3\xA9"));
  // Values match by exact bytes, so the UTF-8 é does not match a plain e.
  EXPECT_FALSE(f.Matches("cuisine", "cafe"));
}

// A filter that does not parse is a usage error. It gives status 2 and the pointer to --help,
// unlike read failures, which give 1.
TEST_F(Osm, BadFilterIsAUsageError) {
  WriteFile(dir / "in.osm", kMixedNodes);
  const CliResult r = Convert({"--osm-tags", "amenity", "in.osm", "out.csv"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "poiconv: --osm-tags: 'amenity' ist nicht Schlüssel=Wert (Wert * für jeden, Werte mit | getrennt)\n"
            "Hilfe: poiconv --help\n");
}

TEST(OsmCoordinate, TextToSevenDecimals) {
  struct Case {
    const char* text;
    // The value times 10^7, rounded half away from zero, as 48.1374 gives 481374000. nullopt means
    // the text is refused or the result does not fit 32 bits. The largest is 214.7483647, which
    // gives 2147483647, INT32_MAX.
    std::optional<std::int32_t> units;
  } cases[] = {
      {"48.1374", 481374000},
      {"-11.5", -115000000},
      {"0", 0},
      {"-0", 0},
      {".5", 5000000},
      {"5.", 50000000},
      {"0.00000005", 1},          // half a unit rounds away from zero
      {"-0.00000005", -1},
      {"0.000000049999", 0},
      {"12.345678949", 123456789},
      {"1.5e1", 150000000},
      {"15e-1", 15000000},
      {"0.0001e3", 1000000},
      {"1e-100000000000", 0},
      {"214.7483647", 2147483647},
      {"-214.7483647", -2147483647},
      {"214.7483648", std::nullopt},  // beyond 32 bits
      {"48.9876e543", std::nullopt},  // found by fuzzing: libosmium's parser overflowed here
      {"1e99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"+1", std::nullopt},
      {"1e", std::nullopt},
      {"1e+5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1 ", std::nullopt},
      {"abc", std::nullopt},
  };
  // Compared as optionals, so a refused text must give nullopt and not 0. "-0" and
  // "1e-100000000000" are accepted as 0, while a leading '+', an exponent sign '+' and a trailing
  // blank are refused.
  for (const Case& c : cases) EXPECT_EQ(ParseOsmCoordinate(c.text), c.units) << c.text;
}

// ---- How tags fill the record -------------------------------------------

TEST_F(Osm, TagsFillTheRecord) {
  // Node 1 has shop and amenity, and the remark becomes amenity=cafe. Node 3 has historic and
  // craft, and craft gives the remark. Node 2's description is the remark as it stands. The entity
  // &amp; is decoded, and the CSV holds the texts in Windows-1252.
  WriteFile(dir / "in.osm",
            OsmFile(Node(1, 11.5, 48.25,
                     {{"name", "Caf\xC3\xA9 &amp; Bar"}, {"shop", "coffee"}, {"amenity", "cafe"},
                      {"addr:street", "Hauptstra\xC3\x9F" "e"}, {"addr:housenumber", "5a"},
                      {"addr:postcode", "80331"}, {"addr:city", "M\xC3\xBCnchen"}}) +
                Node(2, 11.5, 48.25, {{"name", "Mit Text"}, {"description", "Eine Beschreibung"}, {"shop", "x"}}) +
                Node(3, 11.5, 48.25, {{"name", "Nur Handwerk"}, {"historic", "mill"}, {"craft", "baker"}})));
  const CliResult r = Convert({"in.osm", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Columns: name, remark, lon, lat, post code, city, street, house number. Only node 1 has an
  // address, and it fills all four address columns.
  EXPECT_EQ(ReadFile(dir / "out.csv"),
            "Caf\xE9 & Bar,amenity=cafe,11.50000,48.25000,80331,M\xFCnchen,Hauptstra\xDF" "e,5a\r\n"
            "Mit Text,Eine Beschreibung,11.50000,48.25000,,,,\r\n"
            "Nur Handwerk,craft=baker,11.50000,48.25000,,,,\r\n");

  // --show without an output prints the records. The header and X2/Y2, which no OSM tag gave, hold
  // the default text and the node's own position.
  const CliResult shown = Convert({"--show", "in.osm"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("  Trava Header: Dynamic POI\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("  X2:           11.50000\n  Y2:           48.25000\n"), std::string::npos);
}

// ---- Areas ------------------------------------------------------------------

TEST(AreaPoint, CentroidWhenInsideElseOnTheSurface) {
  struct Case {
    const char* what;
    // Rings as lists of corners. A ring need not repeat its first corner: the clockwise square
    // does not.
    std::vector<std::vector<PlanePoint>> outer, inner;
    // nullopt where the outline gives no point at all.
    std::optional<PlanePoint> expected;
  } cases[] = {
      {"square: its centroid", {{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}}, {}, PlanePoint{1, 1}},
      {"clockwise: the same", {{{0, 0}, {0, 2}, {2, 2}, {2, 0}}}, {}, PlanePoint{1, 1}},
      // Centroid (1.5, 9.5/7) lies in the notch; the line through it
      // crosses the two arms, equally wide: the first one's middle.
      {"U: middle of an arm",
       {{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
       {},
       PlanePoint{0.5, 9.5 / 7}},
      // A hole round the centroid: the wider side stretch.
      {"ring: beside the hole",
       {{{0, 0}, {5, 0}, {5, 4}, {0, 4}}},
       {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}},
       PlanePoint{4, 2}},
      {"line: the first corner", {{{1, 1}, {2, 2}, {3, 3}}}, {}, PlanePoint{1, 1}},
      // What an assembler hands on for an area it could not make.
      {"no ring: none", {}, {}, std::nullopt},
      {"rings of one and two corners: none", {{{1, 1}}, {{1, 1}, {2, 2}}}, {}, std::nullopt},
      {"a ring of two corners before a square: the square's",
       {{{7, 7}, {8, 8}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
       {},
       PlanePoint{1, 1}},
  };
  // The ring case worked through: the outer 5×4 area 20 with its centroid at (2.5,2), less the
  // hole of area 4 at (2,2), gives x = (50 − 8)/16 = 2.625 at y 2. That is inside the hole. The
  // line y = 2 crosses solid ground at x 0..1, width 1, and 3..5, width 2. The wider stretch wins,
  // so its middle is (4,2).
  for (const Case& c : cases) {
    // A fresh outline for each case, so no ring of an earlier case stays in it.
    AreaOutline outline;
    for (const auto& ring : c.outer) {
      // StartRing(true) opens an outer ring and false an inner one. Add appends a corner to the
      // ring started last.
      outline.StartRing(true);
      for (PlanePoint p : ring) outline.Add(p.x, p.y);
    }
    for (const auto& ring : c.inner) {
      outline.StartRing(false);
      for (PlanePoint p : ring) outline.Add(p.x, p.y);
    }
    // Three collinear corners enclose nothing, yet give their first corner (1,1). Rings of one or
    // two corners give nothing, and one of two corners before a square is passed over for the
    // square.
    const std::optional<PlanePoint> p = outline.PointInside();
    ASSERT_EQ(p.has_value(), c.expected.has_value()) << c.what;
    if (!p) continue;
    // A tolerance rather than equality, since the U case expects 9.5/7 as a double.
    EXPECT_NEAR(p->x, c.expected->x, 1e-12) << c.what;
    EXPECT_NEAR(p->y, c.expected->y, 1e-12) << c.what;
  }
}

// A U-shaped building, a square one, an unnamed closed way, an open way and
// a multipolygon with a hole round its centroid.
const std::string kAreas = OsmFile(
    "<node id='1' lat='0' lon='0'/><node id='2' lat='0' lon='3'/><node id='3' lat='3' lon='3'/>"
    "<node id='4' lat='3' lon='2'/><node id='5' lat='1' lon='2'/><node id='6' lat='1' lon='1'/>"
    "<node id='7' lat='3' lon='1'/><node id='8' lat='3' lon='0'/>\n"
    "<node id='11' lat='10' lon='10'/><node id='12' lat='10' lon='12'/><node id='13' lat='12' lon='12'/>"
    "<node id='14' lat='12' lon='10'/>\n"
    "<node id='21' lat='20' lon='20'/><node id='22' lat='20' lon='25'/><node id='23' lat='24' lon='25'/>"
    "<node id='24' lat='24' lon='20'/>\n"
    "<node id='31' lat='21' lon='21'/><node id='32' lat='21' lon='23'/><node id='33' lat='23' lon='23'/>"
    "<node id='34' lat='23' lon='21'/>\n"
    "<node id='40' lat='5' lon='5'><tag k='name' v='Knoten'/></node>\n"
    "<way id='100'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='4'/><nd ref='5'/><nd ref='6'/><nd ref='7'/>"
    "<nd ref='8'/><nd ref='1'/><tag k='building' v='yes'/><tag k='name' v='U'/><tag k='shop' v='mall'/></way>\n"
    "<way id='101'><nd ref='11'/><nd ref='12'/><nd ref='13'/><nd ref='14'/><nd ref='11'/>"
    "<tag k='building' v='yes'/><tag k='name' v='Quadrat'/></way>\n"
    "<way id='102'><nd ref='11'/><nd ref='12'/><nd ref='13'/><nd ref='14'/><nd ref='11'/>"
    "<tag k='building' v='yes'/></way>\n"
    "<way id='103'><nd ref='1'/><nd ref='2'/><nd ref='3'/><tag k='name' v='Offen'/></way>\n"
    "<way id='200'><nd ref='21'/><nd ref='22'/><nd ref='23'/><nd ref='24'/><nd ref='21'/></way>\n"
    "<way id='201'><nd ref='31'/><nd ref='32'/><nd ref='33'/><nd ref='34'/><nd ref='31'/></way>\n"
    "<relation id='300'><member type='way' ref='200' role='outer'/><member type='way' ref='201' role='inner'/>"
    "<tag k='type' v='multipolygon'/><tag k='name' v='Park'/><tag k='leisure' v='park'/></relation>\n");

TEST_F(Osm, AreasBecomePointsInside) {
  WriteFile(dir / "in.osm", kAreas);
  // Without --osm-areas only node 40 comes out. The ways and the relation give nothing.
  CliResult r = Convert({"in.osm", "nodes.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "nodes.csv"), "Knoten,,5.00000,5.00000,,,,\r\n") << "areas only when asked for";

  // U's nodes are the corners of the AreaPoint U case, so it lands at lon 0.5, lat 9.5/7 ≈
  // 1.35714. Way 102, closed but without a name, and way 103, named but open, give no POI. The
  // park's centroid falls in its hole, so it lands at 24,22, like the ring case.
  r = Convert({"--osm-areas", "in.osm", "areas.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "areas.csv"),
            "Knoten,,5.00000,5.00000,,,,\r\n"
            "U,shop=mall,0.50000,1.35714,,,,\r\n"
            "Quadrat,,11.00000,11.00000,,,,\r\n"
            "Park,leisure=park,24.00000,22.00000,,,,\r\n");

  // The tag filter applies to areas as to nodes. Node 40 has only a name and drops out.
  r = Convert({"--osm-areas", "--osm-tags", "leisure=park", "in.osm", "park.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "park.csv"), "Park,leisure=park,24.00000,22.00000,,,,\r\n");

  // A character that the output cannot hold names the area's record.
  struct Case {
    const char* from;
    const char* to;
    const char* record;
  } cases[] = {{"v='Quadrat'", "v='Quadrat \xE2\x86\x92'", "Datensatz 3"},
               {"v='Park'", "v='Park \xE2\x86\x92'", "Datensatz 4"}};
  // Each case swaps one name in a copy of kAreas for one ending in U+2192. The error names the
  // record by its place in the output: Quadrat is third and Park fourth, after Knoten and U.
  for (const Case& c : cases) {
    std::string text = kAreas;
    text.replace(text.find(c.from), std::string_view(c.from).size(), c.to);
    WriteFile(dir / "bad.osm", text);
    r = Convert({"--osm-areas", "bad.osm", "bad.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string(c.record) + ": Zeichen U+2192 im Feld Name hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)"),
              std::string::npos)
        << r.err;
  }
}

// A multipolygon whose ways do not close (an extract cut them) is an area
// without rings: skipped with a warning that names it, not read as a point.
TEST_F(Osm, AreaWithoutClosedRingIsNamedSkip) {
  // Relation 301 takes the open way 103 as its only outer member and is inserted before </osm>.
  // rfind finds that tag, and 6 is its length.
  WriteFile(dir / "in.osm",
            std::string(kAreas).replace(
                kAreas.rfind("</osm>"), 6,
                "<relation id='301'><member type='way' ref='103' role='outer'/><tag k='type' v='multipolygon'/>"
                "<tag k='name' v='Rand'/><tag k='leisure' v='park'/></relation>\n</osm>"));
  const CliResult r = Convert({"--osm-areas", "in.osm", "areas.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Warnung: Relation 301 (Rand): Fläche nicht zu bilden, übersprungen\n"),
            std::string::npos)
      << r.err;
  // The output equals the run without relation 301. Skipping it leaves the other areas as they
  // were.
  EXPECT_EQ(ReadFile(dir / "areas.csv"),
            "Knoten,,5.00000,5.00000,,,,\r\n"
            "U,shop=mall,0.50000,1.35714,,,,\r\n"
            "Quadrat,,11.00000,11.00000,,,,\r\n"
            "Park,leisure=park,24.00000,22.00000,,,,\r\n");
}

// The variable that names the temporary folder, and setting it ("" removes
// it): GetTempPathW reads TMP first.
#ifdef _WIN32
constexpr const char* kTempVariable = "TMP";
void SetVariable(const char* name, const std::string& value) { ::_putenv_s(name, value.c_str()); }
#else
constexpr const char* kTempVariable = "TMPDIR";
// Unsets the variable for an empty value. Otherwise the last argument 1 of setenv overwrites any
// value already set.
void SetVariable(const char* name, const std::string& value) {
  if (value.empty()) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value.c_str(), 1);
  }
}
#endif

TEST_F(Osm, AreasLeaveNoScratchFilesBehind) {
  const TempDir tmp;
  // An unset variable is saved as "", so the restore below unsets it again rather than setting it
  // empty.
  const std::string before = std::getenv(kTempVariable) ? std::getenv(kTempVariable) : "";
  // The tool runs in-process, so pointing the variable at an empty TempDir of our own makes
  // anything left there by --osm-areas visible.
  SetVariable(kTempVariable, test::Utf8Of(tmp.path()));
  WriteFile(dir / "in.osm", kAreas);
  // Cut off inside way 200, after all nodes and the earlier ways, so the second run fails late in
  // the file.
  WriteFile(dir / "bad.osm", kAreas.substr(0, kAreas.find("<way id='200'>")) + "<way id='200'><nd");
  const CliResult good = Convert({"--osm-areas", "in.osm", "out.csv"});
  const CliResult bad = Convert({"--osm-areas", "bad.osm", "out.csv"});
  // Restored before any check. The variable is process-wide, and later tests in the same process
  // would see it.
  SetVariable(kTempVariable, before);
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_EQ(bad.status, 1);
  // Empty after both the successful and the failing run.
  EXPECT_TRUE(test::fs::is_empty(tmp.path()));
}

// ---- Texts beyond Windows-1252 ------------------------------------------

TEST_F(Osm, UnmappableCharactersFollowThePolicy) {
  // Ł (U+0141) has a transliteration, the emoji (U+1F600) none.
  WriteFile(dir / "in.osm", OsmFile(Node(1, 1, 2, {{"name", "Gda\xC5\x84sk"}}) +
                                Node(77, 1, 2, {{"name", "\xC5\x81" "\xC3\xB3" "d\xC5\xBA \xF0\x9F\x98\x80"}})));
  struct Case {
    const char* policy;
    int status;
    const char* csv;
    const char* err;
  } cases[] = {
      {"error", 1, "",
       "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: @id (1)\n"
       "poiconv: Datensatz 1, Zeile 3: Zeichen U+0144 im Feld Name hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)\n"},
      {"replace", 0, "Gda?sk,,1.00000,2.00000,,,,\r\n?\xF3" "d? ?,,1.00000,2.00000,,,,\r\n",
       "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: @id (2)\n"
       "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben, 4 Zeichen ersetzt, 2 Eigenschaften ausgelassen, "
       "1 Warnung\n"},
      {"translit", 0, "Gdansk,,1.00000,2.00000,,,,\r\nL\xF3" "dz ?,,1.00000,2.00000,,,,\r\n",
       "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: @id (2)\n"
       "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben, 4 Zeichen ersetzt, 2 Eigenschaften ausgelassen, "
       "1 Warnung\n"},
  };
  for (const Case& c : cases) {
    // --progress adds the count line on success. On failure the error line ends stderr instead.
    const CliResult r = Convert({"--progress", "--unmappable", c.policy, "in.osm", "out.csv"});
    EXPECT_EQ(r.status, c.status) << c.policy;
    EXPECT_EQ(ReadFile(dir / "out.csv"), c.csv) << c.policy;
    EXPECT_EQ(r.err, c.err) << c.policy;
  }
}

// ---- Damaged files ------------------------------------------------------------

TEST_F(Osm, BadXmlEndsTheRunAfterThePoisBeforeIt) {
  std::string objects;
  for (int i = 1; i <= 3; ++i) objects += Node(i, 1, 2, {{"name", "N" + std::to_string(i)}});
  WriteFile(dir / "in.osm",
            "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\">\n" + objects + "<node id=\"4\" lat=\"1\"<\n");
  const CliResult r = Convert({"in.osm", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Names(ReadFile(dir / "out.csv")), (std::vector<std::string>{"N1", "N2", "N3"}));
  // The message names the last object read, n3, and carries the XML parser's own text in
  // parentheses.
  EXPECT_EQ(r.err,
            "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: @id (3)\n"
            "poiconv: Datensatz 4, Zeile 6: Fehlerhaftes OSM-XML (attributes construct error) nach n3\n");
}

TEST_F(Osm, CutPbfEndsTheRunAfterThePoisBeforeIt) {
  // Enough nodes for several blocks of the file.
  std::string objects;
  // 20000 nodes make the PBF span several blocks, so a cut at three quarters leaves whole blocks
  // before it to read.
  constexpr int kNodes = 20000;
  for (int i = 1; i <= kNodes; ++i) objects += Node(i, 1, 2, {{"name", std::to_string(i)}});
  WriteFile(dir / "in.osm", OsmFile(objects));
  // Our own writer makes the PBF from the XML.
  ASSERT_EQ(Convert({"in.osm", "whole.osm.pbf"}).status, 0);
  const std::string whole = ReadFile(dir / "whole.osm.pbf");
  // Integer arithmetic: the first three quarters of the bytes, rounded down.
  WriteFile(dir / "cut.osm.pbf", whole.substr(0, whole.size() * 3 / 4));

  const CliResult r = Convert({"cut.osm.pbf", "out.csv"});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> names = Names(ReadFile(dir / "out.csv"));
  // How many nodes come out depends on where the cut falls among the blocks, so only the bounds
  // are fixed: some, but not all.
  ASSERT_GT(names.size(), 0u);
  ASSERT_LT(names.size(), std::size_t{kNodes});
  // The nodes written must be the first ones, 1, 2, 3 and on, with none lost between.
  for (std::size_t i = 0; i < names.size(); ++i) ASSERT_EQ(names[i], std::to_string(i + 1));
  // Built from the count actually written. The @id warning counts those records, the error names
  // the next record, and it names the last node read.
  const std::string expected = "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: @id (" +
                               std::to_string(names.size()) + ")\npoiconv: Datensatz " +
                               std::to_string(names.size() + 1) + ": Fehlerhafte OSM-PBF-Datei nach n" +
                               std::to_string(names.size()) + " (";
  // Only the start is compared. The detail after " (" comes from the PBF decoder.
  EXPECT_EQ(r.err.rfind(expected, 0), 0u) << r.err;
}

TEST_F(Osm, CompressedXmlIsReadButNotWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "makes its files with gzip and bzip2 through a POSIX shell";
#else
  WriteFile(dir / "in.osm", kMixedNodes);
  ASSERT_EQ(std::system(("gzip -c " + test::Quote(dir / "in.osm") + " > " + test::Quote(dir / "in.osm.gz")).c_str()), 0);
  // The bzip2 copy is named in.dat, an ending that says neither bzip2 nor OSM.
  ASSERT_EQ(std::system(("bzip2 -c " + test::Quote(dir / "in.osm") + " > " + test::Quote(dir / "in.dat")).c_str()), 0);
  for (const char* in : {"in.osm.gz", "in.dat"}) {
    // The content decides, whatever the name says.
    const CliResult r = Convert({"--from", "osm", in, "out.csv"});
    ASSERT_EQ(r.status, 0) << in << ": " << r.err;
    EXPECT_EQ(Names(ReadFile(dir / "out.csv")), (std::vector<std::string>{"Tanke", "Museum", "Hotel"})) << in;
  }
  // A .osm.bz2 output name is refused with status 1, though the same packing is read.
  const CliResult r = Convert({"in.osm", "out.osm.bz2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: OSM wird als .osm oder .osm.pbf geschrieben, nicht komprimiert\n");
#endif
}

TEST_F(Osm, XmlIsKnownByItsStartWhateverComesFirst) {
  const std::string nodes = Node(1, 11.5, 48.1, {{"name", "Tanke"}});
  struct Case {
    const char* edge;
    std::string bytes;
  } cases[] = {
      {"declaration", OsmFile(nodes)},
      {"byte order mark", "\xEF\xBB\xBF" + OsmFile(nodes)},
      {"no declaration", "<osm version=\"0.6\">" + nodes + "</osm>"},
      {"blank lines and no declaration", "\r\n\n  \t<osm version=\"0.6\">" + nodes + "</osm>"},
  };
  // Each variant must be known as OSM-XML by its start: a UTF-8 byte order mark, no declaration,
  // or CR, LF, blanks and a tab before <osm>.
  for (const Case& c : cases) {
    WriteFile(dir / "in.osm", c.bytes);
    const CliResult r = Convert({"--from", "osm", "in.osm", "out.csv"});
    EXPECT_EQ(r.status, 0) << c.edge << ": " << r.err;
    EXPECT_EQ(Names(ReadFile(dir / "out.csv")), std::vector<std::string>{"Tanke"}) << c.edge;
  }
}

TEST_F(Osm, EmptyAndMissingFiles) {
  WriteFile(dir / "empty.osm", "");
  // An empty file is no error: status 0 and an empty CSV.
  CliResult r = Convert({"empty.osm", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "out.csv"), "");
  // A missing input ends with status 1, and the message names the file.
  r = Convert({"missing.osm.pbf", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: missing.osm.pbf: Datei nicht gefunden\n");
}

TEST_F(Osm, StandardInputTakesXmlOnly) {
  WriteFile(dir / "in.osm", kMixedNodes);
  ASSERT_EQ(Convert({"in.osm", "in.osm.pbf"}).status, 0);
  // RunPoiconv returns stdout in out. Here the XML text is standard input, and the two '-' name
  // standard input and output. --from and --to are needed because no file name is there to go by.
  test::Result r = test::RunPoiconv(dir, {"--from", "osm", "--to", "csv", "-", "-"}, kMixedNodes);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Names(r.out), (std::vector<std::string>{"Tanke", "Museum", "Hotel"}));
  // XML written to standard output, read back from standard input.
  r = test::RunPoiconv(dir, {"--to", "osm", "in.osm", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("<?xml", 0), 0u);
  r = test::RunPoiconv(dir, {"--from", "osm", "--to", "csv", "-", "-"}, r.out);
  EXPECT_EQ(Names(r.out), (std::vector<std::string>{"Tanke", "Museum", "Hotel"}));

  // The last argument names a file in dir that is fed as standard input, here the PBF made above.
  r = test::RunPoiconv(dir, {"--from", "osm", "--to", "csv", "-", "-"}, "", "in.osm.pbf");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Names(r.out), (std::vector<std::string>{"Tanke", "Museum", "Hotel"}));
}

// ---- Input through our own file layer ----------------------------------------

#ifndef _WIN32
// Runs a command of the POSIX shell in `dir`.
bool Shell(const TempDir& dir, const std::string& command) {
  // The folder is quoted so that a path with blanks works. True only when the shell exits with
  // status 0.
  return std::system(("cd " + test::Quote(test::Utf8Of(dir.path())) + " && " + command).c_str()) == 0;
}

// command -v succeeds only when osmium can be found. Its output is discarded.
bool HaveOsmium() { return std::system("command -v osmium > /dev/null") == 0; }

// kAreas as Overpass writes it: the ways and the relation before the nodes
// they use.
std::string OverpassOrder(const std::string& file) {
  // Moves everything from the first "<way" up to "</osm>" in front of the first "<node". This
  // relies on all nodes coming before all ways and relations, as in kAreas.
  const std::size_t nodes = file.find("<node");
  const std::size_t ways = file.find("<way");
  const std::size_t end = file.find("</osm>");
  return file.substr(0, nodes) + file.substr(ways, end - ways) + file.substr(nodes, ways - nodes) + file.substr(end);
}
#endif

TEST_F(Osm, EveryInputGivesWhatThePlainFileGives) {
#ifdef _WIN32
  GTEST_SKIP() << "makes its files with xz, gzip and osmium through a POSIX shell";
#else
  if (!HaveOsmium()) GTEST_SKIP() << "osmium is not installed";
  WriteFile(dir / "in.osm", kAreas);
  WriteFile(dir / "bom.osm", "\xEF\xBB\xBF" + kAreas);
  // PBF with the ways and the relation: ours holds POIs only.
  ASSERT_TRUE(Shell(dir, "xz -k in.osm && gzip -k in.osm && osmium cat in.osm -o in.osm.pbf && gzip -k in.osm.pbf"));
  // The plain file, read without --from, gives the reference CSVs for nodes and for areas.
  CliResult plain = Convert({"in.osm", "nodes.csv"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  plain = Convert({"--osm-areas", "in.osm", "areas.csv"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::string nodes = ReadFile(dir / "nodes.csv"), areas = ReadFile(dir / "areas.csv");
  // Knoten, U, Quadrat and Park, as in AreasBecomePointsInside.
  ASSERT_EQ(Lines(areas).size(), 4u) << areas;

  struct Case {
    const char* file;
    bool stdinput;
  } cases[] = {
      {"in.osm.xz", false}, {"bom.osm", false}, {"in.osm.pbf.gz", false}, {"in.osm.pbf", true},
      {"in.osm.gz", true},  {"bom.osm", true},  {"in.osm.xz", true},
  };
  // Every file, by name or as standard input, with and without --osm-areas, must give the same
  // bytes as the plain file. --from osm and --to csv are always passed, since standard input and
  // '-' carry no name.
  for (const Case& c : cases) {
    for (bool withAreas : {false, true}) {
      const std::string what = std::string(c.file) + (c.stdinput ? " from standard input" : "") +
                               (withAreas ? " with areas" : "");
      std::vector<std::string> args = {"--from", "osm", "--to", "csv"};
      if (withAreas) args.push_back("--osm-areas");
      if (c.stdinput) {
        args.insert(args.end(), {"-", "-"});
        const test::Result r = test::RunPoiconv(dir, args, "", c.file);
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(r.out, withAreas ? areas : nodes) << what;
      } else {
        args.insert(args.end(), {c.file, "out.csv"});
        const CliResult r = Convert(args);
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(ReadFile(dir / "out.csv"), withAreas ? areas : nodes) << what;
      }
    }
  }
#endif
}

TEST_F(Osm, OverpassOrderGivesWhatTheSortedFileGives) {
#ifdef _WIN32
  GTEST_SKIP() << "sorts with osmium through a POSIX shell";
#else
  if (!HaveOsmium()) GTEST_SKIP() << "osmium is not installed";
  WriteFile(dir / "overpass.osm", OverpassOrder(kAreas));
  // osmium sort gives the reference order. osmium cat copies the file into PBF with the ways still
  // before the nodes.
  ASSERT_TRUE(Shell(dir, "osmium sort overpass.osm -o sorted.osm && osmium cat overpass.osm -o overpass.osm.pbf"));
  // Guards the input: if the first "<way" sat at the same place in both files, sorting changed
  // nothing, and the test would prove nothing.
  ASSERT_NE(ReadFile(dir / "overpass.osm").find("<way"), ReadFile(dir / "sorted.osm").find("<way"))
      << "the fixture is not out of order";
  CliResult r = Convert({"--osm-areas", "sorted.osm", "sorted.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string sorted = ReadFile(dir / "sorted.csv");
  EXPECT_EQ(sorted,
            "Knoten,,5.00000,5.00000,,,,\r\n"
            "U,shop=mall,0.50000,1.35714,,,,\r\n"
            "Quadrat,,11.00000,11.00000,,,,\r\n"
            "Park,leisure=park,24.00000,22.00000,,,,\r\n");
  // Each out-of-order file, by name and as standard input, must give the same CSV as the sorted
  // one.
  for (const char* file : {"overpass.osm", "overpass.osm.pbf"}) {
    r = Convert({"--osm-areas", file, "out.csv"});
    EXPECT_EQ(r.status, 0) << file << ": " << r.err;
    EXPECT_EQ(ReadFile(dir / "out.csv"), sorted) << file;
    // Standard input is kept for the second pass.
    const test::Result in = test::RunPoiconv(dir, {"--osm-areas", "--from", "osm", "--to", "csv", "-", "-"}, "", file);
    EXPECT_EQ(in.status, 0) << file << ": " << in.err;
    EXPECT_EQ(in.out, sorted) << file << " from standard input";
  }
#endif
}

// ---- Extracts cut at their box, and ways that make no area ----------------

const std::string kTownFile = std::string(POI_TEST_DATA) + "/osm/town.osm";

// The lines of a text that hold `part`.
std::vector<std::string> LinesWith(const std::string& text, std::string_view part) {
  // Splits on '\n' alone. Each line that contains `part` is kept whole, without its break, in the
  // text's order.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(part) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

#ifndef _WIN32
// A conversion of an OSM file in `dir` to CSV on standard output; the file
// given by name or as standard input.
test::Result ConvertToCsv(const TempDir& dir, std::vector<std::string> options, const std::string& file,
                          bool stdinput) {
  // The options come first, then --from osm --to csv, then the two names. Output '-' puts the CSV
  // into the returned out.
  options.insert(options.end(), {"--from", "osm", "--to", "csv"});
  if (stdinput) {
    options.insert(options.end(), {"-", "-"});
    return test::RunPoiconv(dir, options, "", file);
  }
  options.insert(options.end(), {file, "-"});
  return test::RunPoiconv(dir, options);
}
#endif

// Extracts as extract tools cut them (osmium's "simple" keeps the refs of a
// way to nodes outside the box, "complete_ways" the whole way but not the
// members of a relation outside), and ways that cross themselves, stay on
// one node or go back the way they came: each area that cannot be made is
// named and skipped, the rest goes on.
TEST_F(Osm, AreasThatCannotBeMadeAreNamedAndSkipped) {
#ifdef _WIN32
  GTEST_SKIP() << "cuts its extracts with osmium through a POSIX shell";
#else
  if (!HaveOsmium()) GTEST_SKIP() << "osmium is not installed";
  // One box, as west,south,east,north, for both cuts out of town.osm. The leading blank lets it
  // follow the strategy directly.
  const std::string box = " -b 10.00,50.00,10.05,50.05 " + test::Quote(kTownFile);
  // A closed way whose first and last node lie outside the file.
  WriteFile(dir / "ends.osm", OsmFile("<node id='2' lat='1' lon='2'/><node id='3' lat='2' lon='2'/>"
                                      "<node id='4' lat='2' lon='1'/>\n"
                                      "<way id='10'><nd ref='1'/><nd ref='2'/><nd ref='3'/><nd ref='4'/><nd ref='1'/>"
                                      "<tag k='building' v='yes'/><tag k='name' v='Halle'/></way>\n"));
  // Two extracts of the same box, one for each osmium strategy.
  ASSERT_TRUE(Shell(dir, "osmium extract -s simple" + box + " -o simple.osm && osmium extract -s complete_ways" + box +
                             " -o complete.osm"));
  // A PBF copy of each XML file, so each case runs four ways: XML or PBF, by name or as standard
  // input.
  ASSERT_TRUE(Shell(dir, "for f in simple complete ends; do osmium cat $f.osm -o $f.osm.pbf; done"));
  struct Case {
    const char* file;
    std::vector<std::string> names;
    std::vector<std::string> skipped;
  } cases[] = {
      {"simple.osm",
       {"B\xE4" "ckerei", "Rathaus"},
       {"Relation 201 (See)", "Weg 105 (Schule)", "Weg 106 (Schleife)", "Weg 107 (Punkt)",
        "Weg 108 (Zur\xC3\xBC" "ck)", "Relation 200 (Stadtpark)"}},
      {"complete.osm",
       {"B\xE4" "ckerei", "Rathaus", "Stadtpark", "Halle", "Schule"},
       {"Relation 201 (See)", "Weg 106 (Schleife)", "Weg 107 (Punkt)", "Weg 108 (Zur\xC3\xBC" "ck)"}},
      {"ends.osm", {}, {"Weg 10 (Halle)"}},
  };
  // From simple.osm only the two node POIs come out, and six areas are named and skipped.
  // complete.osm keeps its ways whole, so Stadtpark, Halle and Schule come out. Relation 201 and
  // ways 106, 107 and 108 are skipped in both extracts. In ends.osm the way's first and last node
  // are missing, so Weg 10 is skipped.
  for (const Case& c : cases) {
    std::vector<std::string> skipped;
    for (const std::string& s : c.skipped) {
      // Each expected warning is a whole line of stderr without its break, as LinesWith gives
      // them.
      skipped.push_back("poiconv: Warnung: " + s + ": Fl\xC3\xA4" "che nicht zu bilden, \xC3\xBC" "bersprungen");
    }
    for (const std::string& file : {std::string(c.file), std::string(c.file) + ".pbf"}) {
      for (bool stdinput : {false, true}) {
        const std::string what = file + (stdinput ? " from standard input" : "");
        const test::Result r = ConvertToCsv(dir, {"--areas"}, file, stdinput);
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        EXPECT_EQ(Names(r.out), c.names) << what;
        // Compared as a vector, so the order of the warnings counts, not only their presence.
        EXPECT_EQ(LinesWith(r.err, "nicht zu bilden"), skipped) << what;
      }
    }
  }
  // GeoJSON, which holds the properties that CSV would refuse under --strict.
  const test::Result r = test::RunPoiconv(dir, {"--strict", "--osm-areas", "--to", "geojson", "simple.osm", "-"});
  // Under --strict the area warning itself ends the run with status 1, and its message still names
  // the relation.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Relation 201 (See): Fl\xC3\xA4" "che nicht zu bilden"), std::string::npos) << r.err;
#endif
}

// Without --areas the named ways and relations that would be areas are
// counted, by the XML reader for nodes as by libosmium's for PBF; open
// ways and routes are no area under any option.
TEST_F(Osm, NamedWaysAndRelationsAreCountedWithTheirOption) {
#ifdef _WIN32
  GTEST_SKIP() << "makes its PBF with osmium through a POSIX shell";
#else
  if (!HaveOsmium()) GTEST_SKIP() << "osmium is not installed";
  // cp puts the XML in dir too, so both files are read by a bare name or as standard input.
  ASSERT_TRUE(Shell(dir, "osmium cat " + test::Quote(kTownFile) + " -o town.osm.pbf && cp " +
                             test::Quote(kTownFile) + " town.osm"));
  struct Case {
    const char* filter;
    const char* untaken;  // nullptr: no warning
  } cases[] = {
      {"", "6 benannte Wege, 2 benannte Relationen"},
      {"building=*", "6 benannte Wege"},
      {"leisure=park", "1 benannte Relation"},
      {"shop=*", nullptr},
  };
  // Without a filter 6 named ways and 2 named relations are counted. building=* keeps only the
  // ways, leisure=park the one relation, and shop=* leaves nothing to count.
  for (const Case& c : cases) {
    for (const char* file : {"town.osm", "town.osm.pbf"}) {
      for (bool stdinput : {false, true}) {
        const std::string what = std::string(file) + (stdinput ? " from standard input" : "") + ", filter " + c.filter;
        std::vector<std::string> options;
        // An empty filter passes no --osm-tags at all.
        if (*c.filter != '\0') options = {"--osm-tags", c.filter};
        const test::Result r = ConvertToCsv(dir, options, file, stdinput);
        EXPECT_EQ(r.status, 0) << what << ": " << r.err;
        const std::vector<std::string> lines = LinesWith(r.err, "--areas nimmt sie");
        if (c.untaken == nullptr) {
          EXPECT_TRUE(lines.empty()) << what << ": " << r.err;
          continue;
        }
        // Exactly one line may say what --areas would take.
        ASSERT_EQ(lines.size(), 1u) << what << ": " << r.err;
        // The counts sit between ": " and the hint, so the line's start, the file's name, is not
        // compared.
        EXPECT_NE(lines[0].find(std::string(": ") + c.untaken + " \xC3\xBC" "bersprungen, --areas nimmt sie"),
                  std::string::npos)
            << what << ": " << lines[0];
        // With the option nothing is left to take.
        const test::Result areas = ConvertToCsv(dir, {"--areas"}, file, stdinput);
        // This run has no filter, and still no line may say that --areas would take something.
        EXPECT_TRUE(LinesWith(areas.err, "nimmt sie").empty()) << what << ": " << areas.err;
      }
    }
  }
  // The open street and the bus route count as skipped in both: without
  // --areas beside the 6 ways and 2 relations, with it beside the 4 areas
  // that cannot be made.
  for (const char* file : {"town.osm", "town.osm.pbf"}) {
    for (bool areas : {false, true}) {
      std::vector<std::string> args = {"--progress", file, "out.geojson"};
      if (areas) args.insert(args.begin(), "--areas");
      const CliResult r = Convert(args);
      // Each run has 12 objects that could become a POI. Without --areas: 2 nodes written and 10
      // skipped. With it: 6 written, the 2 nodes and 4 of the 8 areas, and 6 skipped.
      const std::string counts =
          areas ? "6 geschrieben, 6 \xC3\xBC" "bersprungen" : "2 geschrieben, 10 \xC3\xBC" "bersprungen";
      EXPECT_NE(r.err.find(counts), std::string::npos)
          << file << ": " << r.err;
    }
  }
  // --strict also makes the warning about untaken areas fatal, and the message keeps its count.
  const test::Result r = ConvertToCsv(dir, {"--strict", "--osm-tags", "leisure=park"}, "town.osm", false);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("1 benannte Relation \xC3\xBC" "bersprungen, --areas nimmt sie"), std::string::npos) << r.err;
#endif
}

TEST_F(Osm, TextThatIsNeitherXmlNorPbfSaysSo) {
  // Plain text under an .osm name.
  WriteFile(dir / "text.osm", "Name;Ort\nBrunnen;Marktplatz\n");
  // Refused with the same message by name and on standard input, with and without areas.
  for (bool areas : {false, true}) {
    std::vector<std::string> args = {"text.osm", "out.csv"};
    if (areas) args.insert(args.begin(), "--areas");
    const CliResult r = Convert(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "poiconv: Keine OSM-Datei: weder OSM-XML noch OSM-PBF\n") << areas;
    std::vector<std::string> piped = {"--from", "osm", "--to", "csv", "-", "-"};
    if (areas) piped.insert(piped.begin(), "--areas");
    const test::Result in = test::RunPoiconv(dir, piped, "", "text.osm");
    EXPECT_EQ(in.status, 1);
    EXPECT_EQ(in.err, "poiconv: Keine OSM-Datei: weder OSM-XML noch OSM-PBF\n") << areas;
  }
}

TEST_F(Osm, DamagedPackingEndsTheRunAfterThePoisBeforeIt) {
#ifdef _WIN32
  GTEST_SKIP() << "makes its files with gzip through a POSIX shell";
#else
  // Enough nodes for several blocks of PBF, and the end of the packed data
  // far behind the first POIs.
  std::string objects;
  constexpr int kNodes = 20000;
  for (int i = 1; i <= kNodes; ++i) objects += Node(i, 1, 2, {{"name", std::to_string(i)}});
  WriteFile(dir / "in.osm", OsmFile(objects));
  ASSERT_EQ(Convert({"in.osm", "in.osm.pbf"}).status, 0);
  // gzip -k keeps both unpacked files beside their packed copies.
  ASSERT_TRUE(Shell(dir, "gzip -k in.osm && gzip -k in.osm.pbf"));
  for (const char* file : {"in.osm.gz", "in.osm.pbf.gz"}) {
    const std::string packed = ReadFile(dir / file);
    // Three quarters of the packed bytes, so the gzip stream ends before its trailer.
    WriteFile(dir / "bad.gz", packed.substr(0, packed.size() * 3 / 4));
    for (bool withAreas : {false, true}) {
      const std::string what = std::string(file) + (withAreas ? " with areas" : "");
      // --from osm, since bad.gz says nothing of the format inside.
      std::vector<std::string> args = {"--from", "osm", "bad.gz", "out.csv"};
      if (withAreas) args.insert(args.begin(), "--osm-areas");
      const CliResult r = Convert(args);
      EXPECT_EQ(r.status, 1) << what;
      const std::vector<std::string> names = Names(ReadFile(dir / "out.csv"));
      // libosmium hands on XML a large buffer of objects at a time.
      if (!(withAreas && what.starts_with("in.osm.gz"))) {
        EXPECT_GT(names.size(), 0u) << what;
      }
      // Never all nodes, and always the first ones in order, as for the cut PBF.
      ASSERT_LT(names.size(), std::size_t{kNodes}) << what;
      for (std::size_t i = 0; i < names.size(); ++i) ASSERT_EQ(names[i], std::to_string(i + 1)) << what;
      // The packing's failure, not the parser's at the end it was given.
      EXPECT_NE(r.err.find("poiconv: bad.gz: Datensatz " + std::to_string(names.size() + 1)), std::string::npos)
          << what << ": " << r.err;
      // The gzip error is the last thing said, not a parser error about the cut XML or PBF.
      EXPECT_TRUE(r.err.ends_with(": Die gzip-Daten enden zu fr\xC3\xBCh; die Datei ist abgeschnitten\n"))
          << what << ": " << r.err;
    }
  }
#endif
}

#ifdef __linux__
// The pipes and threads of libosmium's reading end on every way out.
TEST_F(Osm, ReadingLeavesNoDescriptorOpen) {
  if (!HaveOsmium()) GTEST_SKIP() << "osmium is not installed";
  // Counts the entries of /proc/self/fd, the descriptors open in this process. The counting holds
  // its own one each time, the same in both counts.
  auto open = [] {
    return std::distance(test::fs::directory_iterator("/proc/self/fd"), test::fs::directory_iterator{});
  };
  WriteFile(dir / "in.osm", kAreas);
  ASSERT_TRUE(Shell(dir, "osmium cat in.osm -o in.osm.pbf"));
  WriteFile(dir / "bad.osm", kAreas.substr(0, kAreas.find("<way id='200'>")) + "<way id='200'><nd");
  const std::string pbf = ReadFile(dir / "in.osm.pbf");
  // Within the block of the objects.
  WriteFile(dir / "cut.osm.pbf", pbf.substr(0, pbf.size() - 10));
  std::string unmappable = kAreas;
  // 10 is the length of v='Knoten', which becomes a name ending in U+2192.
  unmappable.replace(unmappable.find("v='Knoten'"), 10, "v='Knoten \xE2\x86\x92'");
  WriteFile(dir / "unmappable.osm", unmappable);
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"in.osm.pbf", "out.csv"}, 0},
      {{"--osm-areas", "in.osm", "out.csv"}, 0},
      {{"--osm-areas", "bad.osm", "out.csv"}, 1},
      {{"cut.osm.pbf", "out.csv"}, 1},
      {{"--osm-areas", "cut.osm.pbf", "out.csv"}, 1},
      // A record that the output cannot hold ends the reading early.
      {{"--osm-areas", "unmappable.osm", "out.csv"}, 1},
  };
  // The input's name is the second-last argument, used to label failures.
  for (const Case& c : cases) {
    const auto before = open();
    // Three runs per case, so a descriptor left open by each run shows as a growing count.
    for (int round = 0; round < 3; ++round) EXPECT_EQ(Convert(c.args).status, c.status) << c.args[c.args.size() - 2];
    EXPECT_EQ(open(), before) << c.args[c.args.size() - 2];
  }
}
#endif

// ---- Writing and the round trip -------------------------------------------

// Texts are given in Windows-1252, as a DAT file holds them.
PoiRecord Record(std::string_view name, double x, double y) {
  // Clears the record, then sets the header to "Dynamic POI" and X2/Y2 to the position. The name
  // passes through test::U8; the header is set as it stands.
  PoiRecord r;
  r.Clear();
  r.SetText(TextField::Header, "Dynamic POI");
  r.SetText(TextField::Name, test::U8(name));
  r.SetCoord(Coord::X, x);
  r.SetCoord(Coord::Y, y);
  r.SetCoord(Coord::X2, x);
  r.SetCoord(Coord::Y2, y);
  return r;
}

// Records that test every corner of the mapping.
std::vector<PoiRecord> AwkwardRecords() {
  std::vector<PoiRecord> records;
  // A position that seven decimals hold exactly.
  records.push_back(Record("Schlo\xDF M\xFCnchen", 11.5755, 48.1374));
  // More digits than seven decimals hold, so the exact doubles must travel in tags of their own,
  // as OurFilesAreMarkedAndNumbered checks for poi:x.
  PoiRecord all = Record("Alle Felder", 11.123456789012345, 48.98765432109876);
  all.SetText(TextField::Remark, test::U8("Bemerkung mit \"Zeichen\" & <Klammern> 'so'"));
  all.SetText(TextField::Header, "Eigener Kopf");
  all.SetText(TextField::Street, test::U8("Stra\xDF" "e"));
  all.SetText(TextField::HouseNumber, "1a");
  all.SetText(TextField::PostCode, "01234");
  all.SetText(TextField::City, test::U8("K\xF6ln"));
  all.SetText(TextField::Extra7, "sieben");
  all.SetText(TextField::Extra9, "neun");
  records.push_back(all);
  // Bytes at the edges of the code page in the name, and an empty header.
  PoiRecord undefined = Record("\x81\x8D\x8F\x90\x9D \x80\x9F\xFF", -180, -90);
  // Control characters, tab, CR, LF and '%' in the remark. OurFilesAreMarkedAndNumbered shows them
  // coming out percent-escaped.
  undefined.SetText(TextField::Remark, test::U8("\x01\x02\x1F Steuerzeichen\t\r\n% und Prozent"));
  undefined.SetText(TextField::City, test::U8("\x7F\x0B"));
  undefined.SetText(TextField::Header, "");
  records.push_back(undefined);
  PoiRecord odd = Record("", 180, 90);
  // NaN and -infinity for X2/Y2, which must come back unchanged though OSM has no place for them
  // as a position.
  odd.SetCoord(Coord::X2, std::numeric_limits<double>::quiet_NaN());
  odd.SetCoord(Coord::Y2, -std::numeric_limits<double>::infinity());
  records.push_back(odd);
  // -0.0, the smallest subnormal 5e-324 and 1e308 test the sign and range of the number text.
  PoiRecord zero = Record("  Leerzeichen  ", -0.0, 5e-324);
  zero.SetCoord(Coord::X2, 1e308);
  zero.SetCoord(Coord::Y2, -0.0);
  records.push_back(zero);
  // 300 × \xE4 is 600 bytes in UTF-8, under the 1024 of a tag.
  records.push_back(Record(std::string(300, '\xE4'), 0.1, 0.2));
  // Looks like the remark the reader makes from a tag, but no tag says so.
  PoiRecord kind = Record("Tankstelle", 7, 50);
  kind.SetText(TextField::Remark, "amenity=fuel");
  records.push_back(kind);
  return records;
}

// Uses the DAT writer directly, with default settings, to make records that no input format gives.
// The calls run in order: Create, Begin, each Write, End, Close.
void WriteDat(const std::string& path, const std::vector<PoiRecord>& records) {
  OutputFile out;
  out.Create(path);
  FormatSettings settings;
  RunNotes notes;
  auto writer = MakeDatWriter(out, settings, notes);
  writer->Begin(settings);
  for (const PoiRecord& r : records) writer->Write(r, settings);
  writer->End(settings);
  out.Close();
}

TEST_F(Osm, RoundTripKeepsEveryByte) {
  WriteDat(dir / "in.dat", AwkwardRecords());
  for (const char* osm : {"mid.osm", "mid.osm.pbf"}) {
    CliResult r = Convert({"in.dat", osm});
    ASSERT_EQ(r.status, 0) << osm << ": " << r.err;
    r = Convert({osm, "back.dat"});
    ASSERT_EQ(r.status, 0) << osm << ": " << r.err;
    // The DAT read back must equal the DAT written, byte for byte, through both XML and PBF.
    EXPECT_TRUE(test::SameBytes(ReadFile(dir / "in.dat"), ReadFile(dir / "back.dat"))) << osm;
  }
}

TEST_F(Osm, OurFilesAreMarkedAndNumbered) {
  WriteDat(dir / "in.dat", AwkwardRecords());
  ASSERT_EQ(Convert({"in.dat", "out.osm"}).status, 0);
  const std::string xml = ReadFile(dir / "out.osm");
  EXPECT_NE(xml.find("<osm version=\"0.6\" upload=\"false\" generator=\"poiconv\">"), std::string::npos) << xml;
  // Ids count 1, 2, … in write order. Latitude and longitude carry no trailing zeros.
  EXPECT_NE(xml.find("<node id=\"1\" version=\"1\" lat=\"48.1374\" lon=\"11.5755\">"), std::string::npos);
  EXPECT_NE(xml.find("<node id=\"6\" version=\"1\""), std::string::npos);
  // No negative id anywhere.
  EXPECT_EQ(xml.find("<node id=\"-"), std::string::npos);
  // Seven decimals keep 11.5755 but not 11.123456789012345.
  EXPECT_EQ(xml.find("poi:x\" v=\"11.5755"), std::string::npos);
  // The exact double travels as poi:x with 17 significant digits, here 11.123456789012344.
  EXPECT_NE(xml.find("<tag k=\"poi:x\" v=\"11.123456789012344\"/>"), std::string::npos) << xml;
  // Control characters and '%' become %XX escapes in poi:remark_esc: %09 for the tab, %0D%0A for
  // CR LF, %25 for '%'.
  EXPECT_NE(xml.find("<tag k=\"poi:remark_esc\" v=\"%01%02%1F Steuerzeichen%09%0D%0A%25 und Prozent\"/>"),
            std::string::npos);
  EXPECT_NE(xml.find("<tag k=\"addr:city\" v=\"K\xC3\xB6ln\"/>"), std::string::npos);
  // The remark amenity=fuel with no tag behind it is written as a description tag, not as a tag
  // amenity=fuel.
  EXPECT_NE(xml.find("<tag k=\"description\" v=\"amenity=fuel\"/>"), std::string::npos);
}

TEST_F(Osm, PositionsOutsideTheGlobeAreRefused) {
  // The second position, in metres, lies far outside ±180/±90.
  WriteDat(dir / "in.dat", {Record("gut", 1, 2), Record("Mercator", 1281000.5, 6131000.25)});
  const CliResult r = Convert({"in.dat", "out.osm"});
  EXPECT_EQ(r.status, 1);
  // A warning, then the error, both for the same record 2, with status 1.
  EXPECT_EQ(r.err,
            "poiconv: Warnung: Datensatz 2: Länge/Breite 1281000.5/6131000.25 liegt nicht in ±180°/±90°. Ist die "
            "Eingabe in Mercator? Dann --input-coords mercator\n"
            "poiconv: Datensatz 2: Länge/Breite 1281000.5/6131000.25 liegt nicht in ±180°/±90° und ist in OSM "
            "keine Position. Ist die Eingabe in Mercator? Dann --input-coords mercator\n");
  const std::string xml = ReadFile(dir / "out.osm");
  EXPECT_NE(xml.find("<tag k=\"name\" v=\"gut\"/>"), std::string::npos);
  EXPECT_TRUE(xml.ends_with("</node>\n</osm>\n")) << "the file before the error is whole";
}

TEST_F(Osm, TextsUpTo1024BytesOfUtf8) {
  // 'ä' takes two bytes in UTF-8.
  WriteDat(dir / "in.dat", {Record(std::string(512, '\xE4'), 1, 2), Record(std::string(513, '\xE4'), 1, 2)});
  const CliResult r = Convert({"in.dat", "out.osm.pbf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "poiconv: Datensatz 2: Text im Feld Name ist als UTF-8 1026 Bytes lang; ein OSM-Tag fasst höchstens "
            "1024\n");
  // The PBF holds the first record, written before the error.
  ASSERT_EQ(Convert({"out.osm.pbf", "back.csv"}).status, 0);
  EXPECT_EQ(Names(ReadFile(dir / "back.csv")), std::vector<std::string>{std::string(512, '\xE4')});
}

TEST_F(Osm, WriteErrorsAreReported) {
  if (!test::fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteFile(dir / "in.osm", kMixedNodes);
  // Every write to /dev/full fails for lack of space, and the German message names the output.
  const CliResult r = Convert({"--to", "osm", "in.osm", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: /dev/full: Zu wenig Speicherplatz\n");
}

TEST_F(Osm, MercatorRoundTrip) {
  WriteDat(dir / "in.dat", {Record("Mitte", 1281000.5, 6131000.25), Record("Null", 0, 0)});
  // Mercator in and out: the DAT bytes survive the PBF unchanged.
  ASSERT_EQ(Convert({"--input-coords", "mercator", "--output-coords", "mercator", "in.dat", "m.osm.pbf"}).status, 0);
  ASSERT_EQ(Convert({"--input-coords", "mercator", "--output-coords", "mercator", "m.osm.pbf", "back.dat"}).status, 0);
  EXPECT_TRUE(test::SameBytes(ReadFile(dir / "in.dat"), ReadFile(dir / "back.dat")));
  // The geometry is in degrees.
  ASSERT_EQ(Convert({"--input-coords", "mercator", "in.dat", "m.osm"}).status, 0);
  ASSERT_EQ(Convert({"m.osm", "deg.csv"}).status, 0);
  // Without --output-coords the CSV holds degrees. The single blanks are the empty DAT texts
  // carried through OSM.
  EXPECT_EQ(Lines(ReadFile(dir / "deg.csv")).at(0), "Mitte, ,11.52029,48.18600, , , , ");
}

// ---- Every tag through ---------------------------------------------------

using TagList = std::vector<std::pair<std::string, std::string>>;

struct OsmObject {
  std::string type;  // "node", "way", "relation"
  // Kept as text, since ids can be negative, as node -7 of tags.osm.
  std::string id;
  TagList tags;
};

// An attribute value of OSM XML as libosmium and we write it, entities
// decoded.
std::string XmlValue(std::string_view text) {
  // Decodes only these eight entities. Any other '&' is copied as it stands, so other numeric
  // references stay undecoded.
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''},
      {"&#xA;", '\n'}, {"&#xD;", '\r'}, {"&#x9;", '\t'}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool found = false;
    for (const auto& [entity, c] : kEntities) {
      if (text.substr(i).starts_with(entity)) {
        out += c;
        i += entity.size();
        found = true;
        break;
      }
    }
    if (!found) out += text[i++];
  }
  return out;
}

std::string Attribute(std::string_view element, std::string_view name) {
  // Looks for " name=" with the blank, so "k" does not match the end of another attribute's name.
  // The quote after '=', single or double, also closes the value. An absent attribute gives an
  // empty string.
  const std::size_t at = element.find(" " + std::string(name) + "=");
  if (at == std::string_view::npos) return {};
  const std::size_t open = at + name.size() + 2;
  const std::size_t close = element.find(element[open], open + 1);
  return XmlValue(element.substr(open + 1, close - open - 1));
}

// The nodes, ways and relations of an OSM XML file with their tags, in the
// file's order; enough of XML for the files of these tests.
std::vector<OsmObject> ObjectsOf(std::string_view xml) {
  // Steps from '<' to '<' and looks at the text up to the next '>'. Each <tag> joins the node, way
  // or relation seen last. nd, member and closing tags match neither test and are passed over.
  std::vector<OsmObject> objects;
  for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    const std::size_t end = xml.find('>', at);
    const std::string_view element = xml.substr(at, end - at + 1);
    for (std::string_view type : {"node", "way", "relation"}) {
      if (element.starts_with("<" + std::string(type) + " ")) {
        objects.push_back({std::string(type), Attribute(element, "id"), {}});
      }
    }
    if (element.starts_with("<tag ")) {
      objects.back().tags.emplace_back(Attribute(element, "k"), Attribute(element, "v"));
    }
  }
  return objects;
}

// The first tag with the key. An absent key gives "", so a missing name and an empty one look
// alike.
std::string Value(const TagList& tags, std::string_view key) {
  for (const auto& [k, v] : tags) {
    if (k == key) return v;
  }
  return {};
}

// Tag lists compared as OSM compares them: their order means nothing, and
// neither does the order of the objects.
std::vector<TagList> Sorted(std::vector<TagList> lists) {
  // Sorts each list, then the lists, so two files compare equal when they hold the same tag sets
  // in any order.
  for (TagList& tags : lists) std::sort(tags.begin(), tags.end());
  std::sort(lists.begin(), lists.end());
  return lists;
}

std::vector<TagList> NodeTags(std::string_view xml) {
  std::vector<TagList> lists;
  for (const OsmObject& o : ObjectsOf(xml)) {
    // EXPECT in a helper reports the failure without stopping, so the lists are still returned.
    EXPECT_EQ(o.type, "node") << "we write nodes only";
    lists.push_back(o.tags);
  }
  return lists;
}

// Written by hand, and the same as PBF written by osmium.
const std::string kTagsFile = std::string(POI_TEST_DATA) + "/osm/tags.osm";
const std::string kTagsPbf = std::string(POI_TEST_DATA) + "/osm/tags.osm.pbf";

// The POIs of tags.osm as they must come out: every named node, and with
// areas the closed way and the multipolygon, whose "type" names the
// relation rather than the place. Way 101 is open: no area.
std::vector<TagList> PoiTagsOfFixture(bool areas) {
  std::vector<TagList> lists;
  for (OsmObject& o : ObjectsOf(ReadFile(kTagsFile))) {
    // Skips unnamed objects; skips ways and relations unless areas is set; and always skips way
    // 101.
    if (Value(o.tags, "name").empty() || (o.type != "node" && (!areas || o.id == "101"))) continue;
    // A relation's type tag is dropped, since the node written for it does not carry it.
    std::erase_if(o.tags, [&](const auto& tag) { return o.type == "relation" && tag.first == "type"; });
    lists.push_back(o.tags);
  }
  return lists;
}

TEST_F(Osm, OsmToOsmKeepsEveryTag) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> runs;
    bool areas;
  } cases[] = {
      {"XML", {{kTagsFile, "a.osm"}}, false},
      {"PBF between", {{kTagsFile, "b.osm.pbf"}, {"b.osm.pbf", "b.osm"}}, false},
      {"areas", {{"--areas", kTagsFile, "c.osm"}}, true},
      {"areas, PBF between", {{"--osm-areas", kTagsFile, "d.osm.pbf"}, {"d.osm.pbf", "d.osm"}}, true},
      {"PBF from osmium", {{kTagsPbf, "e.osm"}}, false},
      {"areas from osmium's PBF", {{"--areas", kTagsPbf, "f.osm.pbf"}, {"f.osm.pbf", "f.osm"}}, true},
  };
  // 6 named nodes, and with areas way 100 and relation 300 besides.
  ASSERT_EQ(PoiTagsOfFixture(false).size(), 6u);
  ASSERT_EQ(PoiTagsOfFixture(true).size(), 8u);
  for (const Case& c : cases) {
    for (const std::vector<std::string>& run : c.runs) {
      const CliResult r = Convert(run);
      ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    }
    // The last file of the last run is the XML compared.
    const std::string xml = ReadFile(dir / c.runs.back().back());
    EXPECT_EQ(Sorted(NodeTags(xml)), Sorted(PoiTagsOfFixture(c.areas))) << c.what << "\n" << xml;
  }

  // Name first and the address last, as before; the other tags between, in
  // the file's order. amenity gave the remark, so no description.
  const std::vector<OsmObject> written = ObjectsOf(ReadFile(dir / "a.osm"));
  ASSERT_FALSE(written.empty());
  std::vector<std::string> keys;
  for (const auto& [k, v] : written[0].tags) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"name", "amenity", "name:de", "name:el", "cuisine", "opening_hours",
                                            "addr:country", "website", "addr:street", "addr:housenumber",
                                            "addr:postcode", "addr:city"}));
}

// The records of an OSM file as our reader gives them.
std::vector<PoiRecord> ReadOsm(const std::string& path, bool areas) {
  // Drives the OSM reader directly: Begin, then Read until it returns false, then End. The comma
  // expression clears the record before every Read.
  InputFile in;
  in.Open(path);
  FormatSettings settings;
  settings.areas = areas;
  RunNotes notes;
  auto reader = MakeOsmReader(in, settings, notes);
  reader->Begin();
  std::vector<PoiRecord> records;
  for (PoiRecord record; (record.Clear(), reader->Read(record, settings));) records.push_back(record);
  reader->End();
  return records;
}

TagList PropertiesOf(const PoiRecord& record) {
  TagList list;
  for (std::size_t i = 0; i < record.propertyCount(); ++i) {
    list.emplace_back(record.property(i).key, record.property(i).value);
  }
  return list;
}

TEST_F(Osm, EveryObjectHasItsIdFirst) {
  // Our XML reader for nodes; libosmium's for PBF and for areas.
  for (const std::string& file : {kTagsFile, kTagsPbf}) {
    for (bool areas : {false, true}) {
      std::vector<std::string> ids;
      for (const PoiRecord& r : ReadOsm(file, areas)) {
        ASSERT_GT(r.propertyCount(), 0u);
        EXPECT_EQ(r.property(0).key, "@id");
        ids.emplace_back(r.property(0).value);
      }
      // node/-7: a negative id from the file passes through unchanged.
      std::vector<std::string> expected = {"node/1", "node/2", "node/3", "node/4", "node/5", "node/-7"};
      if (areas) expected.insert(expected.end(), {"way/100", "relation/300"});
      EXPECT_EQ(ids, expected) << file << (areas ? " areas" : " nodes");
    }
  }
  // Read from PBF: the writer's numbers, not the original ids.
  ASSERT_EQ(Convert({kTagsFile, "out.osm.pbf"}).status, 0);
  const std::vector<PoiRecord> records = ReadOsm(dir / "out.osm.pbf", false);
  ASSERT_EQ(records.size(), 6u);
  // The record read from node -7 is written sixth and comes back as node/6.
  EXPECT_EQ(records[5].FindProperty("@id"), "node/6");
  // count_if takes each optional as a bool, so all six records must carry @id.
  EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const PoiRecord& r) { return r.FindProperty("@id"); }),
            6);
}

TEST_F(Osm, OnlyOsmsOwnKeysFillFields) {
  const std::vector<PoiRecord> records = ReadOsm(kTagsFile, false);
  ASSERT_EQ(records.size(), 6u);
  // note and postal_code are no remark and no post code here: OSM's keys
  // mean what OSM says. The remark is a copy of its tag.
  const PoiRecord& acropolis = records[1];
  EXPECT_EQ(acropolis.text(TextField::Name), "Ακρόπολη");
  EXPECT_EQ(acropolis.text(TextField::Remark), "tourism=attraction");
  EXPECT_EQ(acropolis.text(TextField::PostCode), "");
  EXPECT_EQ(PropertiesOf(acropolis), (TagList{{"@id", "node/2"},
                                             {"historic", "archaeological_site"},
                                             {"tourism", "attraction"},
                                             {"name:en", "Acropolis"},
                                             {"note", "mit \"Anführungszeichen\" & <Klammern> 'so'"},
                                             {"postal_code", "105 58"}}));
  const PoiRecord& cafe = records[0];
  EXPECT_EQ(cafe.text(TextField::Street), "Тверская улица");
  EXPECT_EQ(cafe.text(TextField::City), "Москва");
  // addr:street filled the street field and is not kept as a property as well. addr:country has no
  // field and stays one.
  EXPECT_EQ(cafe.FindProperty("addr:street"), std::nullopt);
  EXPECT_EQ(cafe.FindProperty("addr:country"), "RU");
  // A description becomes the remark and is not kept as a property.
  EXPECT_EQ(records[2].text(TextField::Remark), "Fernsehturm");
  EXPECT_EQ(records[2].FindProperty("description"), std::nullopt);
  // A remark made from a tag leaves the tag in place as a property.
  EXPECT_EQ(records[3].text(TextField::Remark), "shop=bakery");
  EXPECT_EQ(records[3].FindProperty("shop"), "bakery");
}

TEST_F(Osm, ARemarkFromATagIsWrittenOnce) {
  struct Case {
    const char* what;
    TagList in;
    TagList out;  // sorted
  } cases[] = {
      {"the remark is the tag's copy", {{"name", "A"}, {"amenity", "fuel"}}, {{"amenity", "fuel"}, {"name", "A"}}},
      {"the best-ranked tag gives the remark",
       {{"name", "B"}, {"shop", "bakery"}, {"craft", "baker"}, {"amenity", "cafe"}},
       {{"amenity", "cafe"}, {"craft", "baker"}, {"name", "B"}, {"shop", "bakery"}}},
      // The reader would make "amenity=cafe": the description must stay.
      {"a description like another tag",
       {{"name", "C"}, {"description", "shop=bakery"}, {"amenity", "cafe"}, {"shop", "bakery"}},
       {{"amenity", "cafe"}, {"description", "shop=bakery"}, {"name", "C"}, {"shop", "bakery"}}},
      {"a description of its own",
       {{"name", "D"}, {"description", "Eigener Text"}, {"amenity", "cafe"}},
       {{"amenity", "cafe"}, {"description", "Eigener Text"}, {"name", "D"}}},
      // Without it the reader would make "amenity=cafe".
      {"an empty description",
       {{"name", "F"}, {"description", ""}, {"amenity", "cafe"}},
       {{"amenity", "cafe"}, {"description", ""}, {"name", "F"}}},
      // The one loss, on purpose: a description that says no more than
      // the tag beside it.
      {"a description that repeats the tag",
       {{"name", "E"}, {"description", "amenity=cafe"}, {"amenity", "cafe"}},
       {{"amenity", "cafe"}, {"name", "E"}}},
  };
  std::string nodes;
  // One node per case, with ids 1 to 6 in the table's order. The writer numbers in that order too,
  // so back[i] belongs to cases[i].
  for (std::size_t i = 0; i < std::size(cases); ++i) nodes += Node(static_cast<int>(i + 1), 1, 2, cases[i].in);
  WriteFile(dir / "in.osm", OsmFile(nodes));
  for (const char* mid : {"mid.osm", "mid.osm.pbf"}) {
    ASSERT_EQ(Convert({"in.osm", mid}).status, 0);
    ASSERT_EQ(Convert({mid, "back.osm"}).status, 0);
    const std::vector<OsmObject> back = ObjectsOf(ReadFile(dir / "back.osm"));
    ASSERT_EQ(back.size(), std::size(cases)) << mid;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      TagList tags = back[i].tags;
      std::sort(tags.begin(), tags.end());
      EXPECT_EQ(tags, cases[i].out) << mid << ": " << cases[i].what;
    }
    // And the records read the same as the input's.
    ASSERT_EQ(Convert({"in.osm", "in.csv"}).status, 0);
    ASSERT_EQ(Convert({mid, "mid.csv"}).status, 0);
    // The two CSVs must be equal.
    EXPECT_EQ(ReadFile(dir / "mid.csv"), ReadFile(dir / "in.csv")) << mid;
  }
}

// Records written by our OSM writer, with the run's notes.
void WriteOsm(const std::string& path, const std::vector<PoiRecord>& records, RunNotes& notes) {
  OutputFile out;
  out.Create(path);
  FormatSettings settings;
  auto writer = MakeOsmWriter(out, settings, notes);
  writer->Begin(settings);
  try {
    for (const PoiRecord& r : records) writer->Write(r, settings);
  } catch (...) {
    writer->End(settings);
    out.Close();
    throw;
  }
  writer->End(settings);
  out.Close();
}

TEST_F(Osm, PropertiesBecomeTags) {
  PoiRecord r = Record("Pizzeria", 1, 2);
  r.AddProperty("@id", "way/77");
  r.AddProperty("cuisine", "pizza");
  r.AddProperty("name:zh", "比萨店");
  // A JSON-kind property is written as its JSON text.
  r.AddProperty("rating", "[4,5]", PropertyKind::Json);
  // Control bytes in key and value become '?', but the tab is kept. That makes the 2 replacements
  // counted below.
  r.AddProperty("steuer\x01zeichen", "a\x02" "b\tc");
  // An empty value is still written as a tag.
  r.AddProperty("leer", "");
  // Keys of the record's own fields: a property under one would read back
  // as that field.
  r.AddProperty("name", "Zweitname");
  r.AddProperty("addr:city", "Anderswo");
  r.AddProperty("poi:x", "5");
  RunNotes notes;
  WriteOsm(dir / "out.osm", {r}, notes);
  const std::vector<OsmObject> objects = ObjectsOf(ReadFile(dir / "out.osm"));
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].id, "1") << "our own numbers";
  EXPECT_EQ(objects[0].tags, (TagList{{"name", "Pizzeria"},
                                      {"cuisine", "pizza"},
                                      {"name:zh", "比萨店"},
                                      {"rating", "[4,5]"},
                                      {"steuer?zeichen", "a?b\tc"},
                                      {"leer", ""}}));
  EXPECT_EQ(notes.replaced(), 2u);
  // Three dropped, name, addr:city and poi:x. @id is neither written as a tag nor counted.
  EXPECT_EQ(notes.warnings(Warning::DroppedProperties), 3u);

  // The same under --strict: the first such property ends the run.
  RunNotes strict;
  strict.SetStrict(true);
  try {
    WriteOsm(dir / "strict.osm", {r}, strict);
    ADD_FAILURE() << "no error";
  } catch (const WarningError& e) {
    // name is the first such key in the record, so its message ends the run.
    EXPECT_STREQ(e.what(),
                 "OSM: Eigenschaft 'name' nicht geschrieben: der Schlüssel gehört einem Feld des Datensatzes");
  }
}

TEST_F(Osm, PropertiesUpTo1024BytesOfUtf8) {
  struct Case {
    std::string key, value;
    const char* error;  // null: written
  } cases[] = {
      {"lang", std::string(1024, 'v'), nullptr},
      {"lang", std::string(1023, 'v') + "\xC3\xA4",
       "Eigenschaft 'lang' ist als UTF-8 1025 Bytes lang; ein OSM-Tag fasst höchstens 1024"},
      {std::string(1024, 'k'), "v", nullptr},
      {std::string(39, 'k') + "\xC3\xA4" + std::string(985, 'k'), "v",
       "Schlüssel 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk…' ist als UTF-8 1026 Bytes lang; ein OSM-Tag fasst "
       "höchstens 1024"},
  };
  for (const Case& c : cases) {
    PoiRecord r = Record("N", 1, 2);
    r.AddProperty(c.key, c.value);
    RunNotes notes;
    try {
      WriteOsm(dir / "out.osm.pbf", {r}, notes);
      // Reaching this line means no exception, so the case must expect none.
      EXPECT_EQ(c.error, nullptr) << c.key.size() << "/" << c.value.size();
      const std::vector<PoiRecord> back = ReadOsm(dir / "out.osm.pbf", false);
      ASSERT_EQ(back.size(), 1u);
      EXPECT_EQ(back[0].FindProperty(c.key), c.value);
    } catch (const PoiError& e) {
      // For an unexpected error the comparison with "" fails and prints the message.
      EXPECT_EQ(e.what(), std::string(c.error ? c.error : "")) << c.key.size() << "/" << c.value.size();
    }
  }
}

TEST_F(Osm, ATagThatIsNoUtf8NamesTheObject) {
  // Only PBF can carry such bytes: a tag written by a program that did not
  // check them.
  PoiRecord good = Record("gut", 1, 2);
  PoiRecord bad = Record("schlecht", 1, 2);
  // \xFC alone is no UTF-8, and it goes into the PBF as it is.
  bad.AddProperty("operator", "M\xFC" "ller");
  RunNotes notes;
  WriteOsm(dir / "bad.osm.pbf", {good, bad}, notes);
  for (bool areas : {false, true}) {
    std::vector<std::string> args = {"bad.osm.pbf", "out.csv"};
    if (areas) args.insert(args.begin(), "--areas");
    const CliResult r = Convert(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Names(ReadFile(dir / "out.csv")), std::vector<std::string>{"gut"});
    // Record 2 fails, naming the byte and n2, the writer's own number. Record 1 is written first,
    // with or without --areas.
    EXPECT_TRUE(r.err.ends_with("\npoiconv: Datensatz 2: Ungültiges UTF-8 (Byte 0xFC) (OSM-Objekt n2)\n")) << r.err;
  }
}

}  // namespace
}  // namespace poi
