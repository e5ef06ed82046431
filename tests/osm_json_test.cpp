// OSM data as the query service answers in JSON. osm/tags.json holds the
// objects of osm/tags.osm as the service writes them for "out geom" (written
// by hand from its documented form: osmium writes no such JSON); both must
// give the same records.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_in_process.h"
#include "test_util.h"

namespace poi {
namespace {

using test::CliResult;
using test::ReadFile;
using test::RunCliIn;
using test::TempDir;
using test::WriteFile;

// Joins the name onto the osm folder of the test data directory that POI_TEST_DATA names.
std::string Fixture(std::string_view name) { return std::string(POI_TEST_DATA) + "/osm/" + std::string(name); }

// The lines of a text, sorted: our GeoJSON has one feature a line.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final newline adds no empty line, because the loop ends once start reaches the size. Two
  // newlines in a row do give an empty line: "a\n\nb" gives "a", "", "b".
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Sorting makes two outputs compare equal whatever order their features come in. Their counts
  // must still match.
  std::sort(lines.begin(), lines.end());
  return lines;
}

const std::string kHead =
    R"({"version":0.6,"generator":"Overpass API 0.7.62.1 084b4234",)"
    R"("osm3s":{"timestamp_osm_base":"2024-05-02T10:21:43Z","copyright":"ODbL"},"elements":[)"
    "\n";

// Without --areas only nodes become records. The JSON input must still produce byte for byte the
// XML result, negative ids included.
TEST(OsmJson, NodesGiveWhatOsmXmlGives) {
  TempDir dir;
  CliResult r = RunCliIn(dir, {Fixture("tags.osm"), "xml.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  // A .json is GeoJSON by its name; its content says OSM.
  r = RunCliIn(dir, {Fixture("tags.json"), "json.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Two messages are expected: first the note that the content overrode the name, then the warning
  // counting the named ways and relation that --areas would take.
  EXPECT_EQ(r.err, "poiconv: Hinweis: " + Fixture("tags.json") + " enthält OSM; gelesen als OSM\npoiconv: Warnung: " +
                       Fixture("tags.json") + ": 2 benannte Wege, 1 benannte Relation übersprungen, --areas nimmt sie\n");
  EXPECT_EQ(ReadFile(dir / "json.geojson"), ReadFile(dir / "xml.geojson"));
  EXPECT_NE(ReadFile(dir / "json.geojson").find(R"("@id":"node/-7")"), std::string::npos);

  // A tag filter picks the same nodes.
  r = RunCliIn(dir, {"--osm-tags", "tourism=*", Fixture("tags.osm"), "xml2.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  // --from osm skips the detection by content, so no note is expected here either.
  r = RunCliIn(dir, {"--osm-tags", "tourism=*", "--from", "osm", Fixture("tags.json"), "json2.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "json2.geojson"), ReadFile(dir / "xml2.geojson"));
}

// With --areas the way and the multipolygon give the points that libosmium's
// areas give; the open way, which OSM XML gives no area, its middle.
TEST(OsmJson, AreasFromTheirGeometryGiveWhatOsmXmlGives) {
  TempDir dir;
  CliResult r = RunCliIn(dir, {"--areas", Fixture("tags.osm"), "xml.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunCliIn(dir, {"--areas", "--from", "osm", Fixture("tags.json"), "json.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  // With --from osm and --areas there is neither the detection note nor the skip warning, so
  // standard error stays empty.
  EXPECT_EQ(r.err, "");
  std::vector<std::string> expected = SortedLines(ReadFile(dir / "xml.geojson"));
  std::vector<std::string> json = SortedLines(ReadFile(dir / "json.geojson"));
  // Only the JSON run yields this feature, since XML gives the open way no area. The line keeps
  // the trailing comma that separates one feature a line.
  const std::string openWay =
      R"({"type":"Feature","geometry":{"type":"Point","coordinates":[12,10.017279353293587]},)"
      R"("properties":{"name":"Offener Weg","@id":"way/101"}},)";
  const auto found = std::find(json.begin(), json.end(), openWay);
  ASSERT_NE(found, json.end()) << ReadFile(dir / "json.geojson");
  // Removing exactly one copy means any further extra or missing feature still fails the
  // comparison below.
  json.erase(found);
  EXPECT_EQ(json, expected);
}

// what names the case. elements goes between kHead and the closing bracket. csv is the expected
// output file. err is the expected standard error between the detection note and the @id warning.
struct AreaCase {
  const char* what;
  std::string elements;
  std::string csv;
  std::string err;
};

// Lets gtest print a failing case by its description rather than its bytes.
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.what; }

const AreaCase kAreaCases[] = {
    {"the center of out center",
     R"({"type":"way","id":7,"center":{"lat":50.9413,"lon":6.9583},"nodes":[1,2,3,1],"tags":{"name":"Dom"}})",
     "Dom,,6.95830,50.94130,,,,\r\n", ""},
    {"the center before the geometry",
     R"({"type":"relation","id":8,"bounds":{"minlat":0,"minlon":0,"maxlat":2,"maxlon":2},)"
     R"("center":{"lat":1.5,"lon":1.5},"members":[{"type":"way","ref":1,"role":"outer",)"
     R"("geometry":[{"lat":0,"lon":0},{"lat":0,"lon":2},{"lat":2,"lon":2},{"lat":0,"lon":0}]}],)"
     R"("tags":{"type":"multipolygon","name":"Feld"}})",
     "Feld,,1.50000,1.50000,,,,\r\n", ""},
    {"a ring in pieces, one of them reversed, round a hole",
     R"({"type":"relation","id":9,"members":[)"
     R"({"type":"way","ref":1,"role":"outer","geometry":[{"lat":0,"lon":0},{"lat":0,"lon":4}]},)"
     R"({"type":"way","ref":2,"role":"outer","geometry":[{"lat":0,"lon":0},{"lat":4,"lon":0},{"lat":4,"lon":4}]},)"
     R"({"type":"way","ref":3,"role":"outer","geometry":[{"lat":0,"lon":4},{"lat":4,"lon":4}]},)"
     R"({"type":"way","ref":4,"role":"inner","geometry":[{"lat":1,"lon":1},{"lat":1,"lon":3},{"lat":3,"lon":3},)"
     R"({"lat":3,"lon":1},{"lat":1,"lon":1}]},)"
     R"({"type":"node","ref":5,"role":"label","lat":2,"lon":2}],)"
     R"("tags":{"type":"multipolygon","name":"Hof"}})",
     "Hof,,0.50000,2.00000,,,,\r\n", ""},
    {"the middle of the bounds (out bb)",
     R"({"type":"way","id":10,"bounds":{"minlat":10,"minlon":20,"maxlat":12,"maxlon":24},"tags":{"name":"Kiste"}})",
     "Kiste,,22.00000,11.00000,,,,\r\n", ""},
    {"no position (out without geometry)",
     "{\"type\":\"way\",\"id\":11,\"nodes\":[1,2],\n\"tags\":{\"name\":\"Nirgends\"}}",
     "", "poiconv: Warnung: Weg 11 (Nirgends, Zeile 2): ohne Position übersprungen; die Abfrage gibt sie mit out "
         "center oder out geom\npoiconv: Warnung: in.json enthält keine POIs\n"},
    {"unnamed and untagged objects",
     R"({"type":"way","id":12,"center":{"lat":1,"lon":1},"tags":{"building":"yes"}},)"
     R"({"type":"node","id":13,"lat":1,"lon":1})",
     "", "poiconv: Warnung: in.json enthält keine POIs\n"},
};

class OsmJsonAreas : public ::testing::TestWithParam<AreaCase> {};

TEST_P(OsmJsonAreas, TakeThePointThatTheServiceGives) {
  const AreaCase& c = GetParam();
  TempDir dir;
  // Each case becomes a whole file: kHead, the elements, then the array and object closed on their
  // own line.
  WriteFile(dir / "in.json", kHead + c.elements + "\n]}\n");
  const CliResult r = RunCliIn(dir, {"--areas", "in.json", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  // CSV has no place for the property @id.
  const std::string dropped = c.csv.empty() ? "" : "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: @id (1)\n";
  // The file is read without --from, so the note that its content is OSM always comes first.
  EXPECT_EQ(r.err, "poiconv: Hinweis: in.json enthält OSM; gelesen als OSM\n" + c.err + dropped);
  EXPECT_EQ(ReadFile(dir / "out.csv"), c.csv);
}

// Test names come from the description, cut to 60 characters.
INSTANTIATE_TEST_SUITE_P(Table, OsmJsonAreas, ::testing::ValuesIn(kAreaCases),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

// args go to the CLI as they stand. content is written to a file named "in", which has no ending
// to judge by.
struct InputCase {
  const char* what;
  std::vector<std::string> args;
  std::string content;
  int status;
  std::string err;
  std::string csv;
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.what; }

const std::string kNode = R"({"type":"node","id":1,"lat":1.5,"lon":2.5,"tags":{"name":"A"}})";
const std::string kDropped = "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: @id (1)\n";

// The file without an ending is read as OSM with no detection note, unlike the .json above. In the
// damaged case the first node is already written before the exit status 1. Column 16 is the quote
// opening "id", after `{"type":"node"` and a space. The bad coordinate stops the run before any
// record, so no @id warning is given.
const InputCase kInputCases[] = {
    {"known by its content without a name", {"--from", "osm", "in", "out.csv"}, kHead + kNode + "]}", 0, kDropped,
     "A,,2.50000,1.50000,,,,\r\n"},
    {"known by its content in a file without ending", {"in", "out.csv"}, kHead + kNode + "]}", 0, kDropped,
     "A,,2.50000,1.50000,,,,\r\n"},
    {"damaged after a node", {"--from", "osm", "in", "out.csv"}, kHead + kNode + ",\n{\"type\":\"node\" \"id\":2}]}",
     1,
     kDropped + "poiconv: Datensatz 2, Zeile 3: Fehlerhaftes JSON in Zeile 3, Spalte 16: erwartet wird ',' oder '}' im "
     "Objekt, nicht '\"'\n",
     "A,,2.50000,1.50000,,,,\r\n"},
    {"a coordinate that is no OSM coordinate", {"--from", "osm", "in", "out.csv"},
     kHead + R"({"type":"node","id":3,"lat":1e99,"lon":2,"tags":{"name":"B"}}]})", 1,
     "poiconv: Datensatz 1, Zeile 2: Länge/Breite '2'/'1e99' ist keine OSM-Koordinate (OSM-Objekt n3)\n", ""},
};

class OsmJsonInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(OsmJsonInput, IsReadOrNamed) {
  const InputCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "in", c.content);
  const CliResult r = RunCliIn(dir, c.args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(ReadFile(dir / "out.csv"), c.csv);
}

INSTANTIATE_TEST_SUITE_P(Table, OsmJsonInput, ::testing::ValuesIn(kInputCases),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

}  // namespace
}  // namespace poi
