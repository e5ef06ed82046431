// GeoJSON beyond the record's own fields: every property comes back as it
// was, the names that other tools write fill the fields, a MultiPoint gives
// a record per point, and every feature that gives no POI is named.
// Fixtures in geojson/: the .kml and .csv by hand, and from them (GDAL 3.6)
//   ogr2ogr -f GeoJSON gdal-from-kml.geojson gdal-from-kml.kml
//   ogr2ogr -f GeoJSON gdal-from-csv.geojson gdal-from-csv.csv -oo X_POSSIBLE_NAMES=lon
//           -oo Y_POSSIBLE_NAMES=lat -oo AUTODETECT_TYPE=YES -a_srs EPSG:4326
// properties.geojson and shapes.geojson by hand.

#include <gtest/gtest.h>
#include <yajl/yajl_tree.h>

#include <cmath>
#include <memory>
#include <numbers>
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

std::string Fixture(std::string_view name) { return std::string(POI_TEST_DATA) + "/geojson/" + std::string(name); }

// A parsed JSON text.
class Json {
 public:
  explicit Json(const std::string& text) {
    char error[256] = "";
    root_.reset(yajl_tree_parse(text.c_str(), error, sizeof error));
    if (!root_) ADD_FAILURE() << "no JSON (" << error << "): " << text.substr(0, 500);
  }
  yajl_val root() const { return root_.get(); }

 private:
  struct Free {
    void operator()(yajl_val v) const { yajl_tree_free(v); }
  };
  std::unique_ptr<yajl_val_s, Free> root_;
};

yajl_val Member(yajl_val object, const char* key) {
  const char* path[] = {key, nullptr};
  return object == nullptr ? nullptr : yajl_tree_get(object, path, yajl_t_any);
}

// Equal JSON values: object members in the same order, numbers with the
// same digits.
::testing::AssertionResult SameJson(yajl_val expected, yajl_val actual, const std::string& where = "") {
  if (expected == nullptr || actual == nullptr || expected->type != actual->type) {
    return ::testing::AssertionFailure() << "different kinds of value at " << where;
  }
  switch (expected->type) {
    case yajl_t_string:
      if (std::string(expected->u.string) != actual->u.string) {
        return ::testing::AssertionFailure()
               << where << ": '" << actual->u.string << "' instead of '" << expected->u.string << "'";
      }
      break;
    case yajl_t_number:
      if (std::string(expected->u.number.r) != actual->u.number.r) {
        return ::testing::AssertionFailure()
               << where << ": " << actual->u.number.r << " instead of " << expected->u.number.r;
      }
      break;
    case yajl_t_object:
      if (expected->u.object.len != actual->u.object.len) {
        return ::testing::AssertionFailure()
               << where << ": " << actual->u.object.len << " members instead of " << expected->u.object.len;
      }
      for (std::size_t i = 0; i < expected->u.object.len; ++i) {
        const std::string key = expected->u.object.keys[i];
        if (key != actual->u.object.keys[i]) {
          return ::testing::AssertionFailure()
                 << where << ": member " << i << " is '" << actual->u.object.keys[i] << "' instead of '" << key << "'";
        }
        auto same = SameJson(expected->u.object.values[i], actual->u.object.values[i], where + "/" + key);
        if (!same) return same;
      }
      break;
    case yajl_t_array:
      if (expected->u.array.len != actual->u.array.len) {
        return ::testing::AssertionFailure()
               << where << ": " << actual->u.array.len << " elements instead of " << expected->u.array.len;
      }
      for (std::size_t i = 0; i < expected->u.array.len; ++i) {
        auto same = SameJson(expected->u.array.values[i], actual->u.array.values[i], where + "/" + std::to_string(i));
        if (!same) return same;
      }
      break;
    default:  // true, false, null: the type says all
      break;
  }
  return ::testing::AssertionSuccess();
}

// The features of a FeatureCollection or of a text sequence.
class Features {
 public:
  explicit Features(const std::string& text) {
    if (!text.starts_with('\x1E')) {
      documents_.push_back(std::make_unique<Json>(text));
      const yajl_val features = Member(documents_.back()->root(), "features");
      if (features == nullptr || !YAJL_IS_ARRAY(features)) return;
      for (std::size_t i = 0; i < features->u.array.len; ++i) features_.push_back(features->u.array.values[i]);
      return;
    }
    for (std::size_t at = 0; at != std::string::npos;) {
      const std::size_t next = text.find('\x1E', at + 1);
      documents_.push_back(std::make_unique<Json>(text.substr(at + 1, next - at - 1)));
      features_.push_back(documents_.back()->root());
      at = next;
    }
  }
  std::size_t size() const { return features_.size(); }
  yajl_val properties(std::size_t i) const { return Member(features_[i], "properties"); }
  yajl_val geometry(std::size_t i) const { return Member(features_[i], "geometry"); }

 private:
  std::vector<std::unique_ptr<Json>> documents_;
  std::vector<yajl_val> features_;
};

// ---- Properties -----------------------------------------------------------

// Strings, numbers of every form, true, false, null, nested arrays and
// objects, Unicode keys and values: the same after GeoJSON, after a text
// sequence, and after a sequence read back.
TEST(GeoJsonProperties, EveryKindComesBackInOrder) {
  TempDir dir;
  const std::string input = Fixture("properties.geojson");
  ASSERT_EQ(RunCliIn(dir, {input, "out.geojson"}).status, 0);
  ASSERT_EQ(RunCliIn(dir, {input, "out.geojsons"}).status, 0);
  CliResult r = RunCliIn(dir, {"--progress", "out.geojsons", "back.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  // GeoJSON holds properties: nothing is counted as left out.
  EXPECT_EQ(r.err, "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben\n");

  const Features expected(ReadFile(input));
  ASSERT_EQ(expected.size(), 2u);
  for (const char* output : {"out.geojson", "out.geojsons", "back.geojson"}) {
    const Features got(ReadFile(dir / output));
    ASSERT_EQ(got.size(), expected.size()) << output;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(SameJson(expected.properties(i), got.properties(i), output)) << "feature " << i + 1;
      EXPECT_TRUE(SameJson(expected.geometry(i), got.geometry(i), output)) << "feature " << i + 1;
    }
  }
}

// Each case: the members of a feature beside "type" and "geometry", and
// the properties that poiconv writes for it.
TEST(GeoJsonProperties, IdsAndKeysThatAreTakenAlready) {
  struct Case {
    const char* what;
    std::string members;
    std::string properties;
  } cases[] = {
      {"a number id", "\"id\":17,\"properties\":{\"name\":\"A\"}", "{\"name\":\"A\",\"@id\":17}"},
      {"a text id, before the properties", "\"id\":\"node/5\",\"properties\":{\"x\":1}",
       "{\"x\":1,\"@id\":\"node/5\"}"},
      {"an id that the properties hold already", "\"properties\":{\"@id\":\"node/5\",\"x\":1},\"id\":\"node/5\"",
       "{\"@id\":\"node/5\",\"x\":1}"},
      {"an id other than the properties' @id: kept under a key of its own",
       "\"properties\":{\"@id\":\"node/5\"},\"id\":6", "{\"@id\":\"node/5\",\"@id~2\":6}"},
      {"an object as id", "\"id\":{\"a\":[1]},\"properties\":null", "{\"@id\":{\"a\":[1]}}"},
      {"a null id is none", "\"id\":null,\"properties\":{}", "{}"},
      // "Name" fills the name; "name" is no text, so stays a property.
      {"a property under the key of a field", "\"properties\":{\"name\":true,\"Name\":\"B\"}",
       "{\"name\":\"B\",\"name~2\":true}"},
      {"a key twice, and the renamed key taken as well", "\"properties\":{\"a\":1,\"a\":2,\"a~2\":3}",
       "{\"a\":1,\"a~3\":2,\"a~2\":3}"},
      // A null says that a field of ours is empty; elsewhere it is a value.
      {"nulls", "\"properties\":{\"addr:city\":null,\"poi:extra7\":null,\"description\":null,\"x\":null}",
       "{\"description\":null,\"x\":null}"},
      {"numbers under the names of fields", "\"properties\":{\"housenumber\":21,\"zip\":1067,\"poi:x2\":8.25}",
       "{\"addr:housenumber\":\"21\",\"addr:postcode\":\"1067\",\"poi:x2\":\"8.25\"}"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir / "in.geojson",
              "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[7.5,50]}," + c.members + "}");
    CliResult r = RunCliIn(dir, {"in.geojson", "out.geojson"});
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    const Features got(ReadFile(dir / "out.geojson"));
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_TRUE(SameJson(Json(c.properties).root(), got.properties(0))) << c.what;
  }
}

// GDAL from KML (Name, description, Street, City, zip; an umlaut in a key
// made "__") and from a table with its types guessed (postcode and house
// number as numbers), and our own keys in both spellings: the fields take
// them, and are written under their keys; the rest stay properties. Of two
// names for one field the first fills it.
TEST(GeoJsonProperties, NamesOfOtherToolsFillTheFields) {
  struct Case {
    std::string input;
    std::vector<std::string> properties;  // of each feature, as written
  } cases[] = {
      {Fixture("gdal-from-kml.geojson"),
       {R"({"name":"Kölner Dom","description":"Kathedrale","addr:street":"Domkloster","addr:postcode":"50667",)"
        R"("addr:city":"Köln","tessellate":-1,"extrude":0,"visibility":-1,"H__he":"157 m"})",
        R"({"name":"Москва","addr:street":"Красная площадь","addr:postcode":"109012","addr:city":"Москва",)"
        R"("tessellate":-1,"extrude":0,"visibility":-1,"H__he":"145 m"})"}},
      {Fixture("gdal-from-csv.geojson"),
       {R"({"name":"Münster","addr:street":"Münsterplatz","addr:housenumber":"21","addr:postcode":"89073",)"
        R"("addr:city":"Ulm","lon":9.9925,"lat":48.39841,"stars":5})",
        R"({"name":"北京饭店","addr:street":"东长安街","addr:housenumber":"33","addr:postcode":"100004",)"
        R"("addr:city":"北京","lon":116.40723,"lat":39.90872,"stars":4})"}},
      {"ours.geojson",
       {R"({"name":"N","description":"D","addr:street":"S","addr:housenumber":"1","addr:postcode":"P",)"
        R"("addr:city":"C","poi:header":"H","poi:extra7":"7","title":"T","Feld 7":"x"})"}},
  };
  TempDir dir;
  WriteFile(dir / "ours.geojson",
            R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]},"properties":{"Bezeichnung":"N",)"
            R"("title":"T","Bemerkung":"D","Straße":"S","addr_housenumber":"1","PLZ":"P","poi_city":"C",)"
            R"("poi:header":"H","Feld 7":"x","poi:extra7":"7"}})");
  for (const Case& c : cases) {
    CliResult r = RunCliIn(dir, {c.input, "out.geojson"});
    ASSERT_EQ(r.status, 0) << c.input << ": " << r.err;
    const Features got(ReadFile(dir / "out.geojson"));
    ASSERT_EQ(got.size(), c.properties.size()) << c.input;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_TRUE(SameJson(Json(c.properties[i]).root(), got.properties(i))) << c.input << ", feature " << i + 1;
    }
  }
  // And in a format of its own fields only.
  CliResult r = RunCliIn(dir, {"--unmappable", "replace", Fixture("gdal-from-csv.geojson"), "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      ReadFile(dir / "out.csv"),
      "M\xFCnster,,9.99250,48.39841,89073,Ulm,M\xFCnsterplatz,21\r\n????,,116.40723,39.90872,100004,??,????,33\r\n");
}

// ---- Geometry ---------------------------------------------------------------

struct Shapes {
  const char* what;
  std::string content;
  std::vector<std::string> options;
  std::string csv;
  std::string err;
};

void PrintTo(const Shapes& s, std::ostream* os) { *os << s.what; }

const std::string kAreasHint = "; --areas nimmt Linien und Flächen als Punkt";

const Shapes kShapes[] = {
    {"a MultiPoint gives a record per point",
     R"({"type":"Feature","properties":{"name":"Baum","art":"Linde"},)"
     R"("geometry":{"type":"MultiPoint","coordinates":[[1,2],[3,4,100],[5,6]]}})",
     {},
     "Baum,,1.00000,2.00000,,,,\r\nBaum,,3.00000,4.00000,,,,\r\nBaum,,5.00000,6.00000,,,,\r\n",
     "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: art (3)\n"
     "poiconv: 3 Datensätze gelesen, 0 gefiltert, 3 geschrieben, 3 Eigenschaften ausgelassen, 1 Warnung\n"},
    {"coordinates before the type",
     R"({"type":"Feature","properties":{"name":"B"},"geometry":{"coordinates":[[1,2],[3,4]],"type":"MultiPoint"}})",
     {},
     "B,,1.00000,2.00000,,,,\r\nB,,3.00000,4.00000,,,,\r\n",
     "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben\n"},
    {"a bare Point",
     R"({"coordinates":[7.25,50.5],"type":"Point"})",
     {},
     ",,7.25000,50.50000,,,,\r\n",
     "poiconv: 1 Datensätze gelesen, 0 gefiltert, 1 geschrieben\n"},
    {"a bare MultiPoint",
     R"({"type":"MultiPoint","coordinates":[[1,2],[3,4]]})",
     {},
     ",,1.00000,2.00000,,,,\r\n,,3.00000,4.00000,,,,\r\n",
     "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben\n"},
    {"a bare Feature",
     R"({"type":"Feature","geometry":{"type":"Point","coordinates":[1,2]},"properties":{"name":"F"}})",
     {},
     "F,,1.00000,2.00000,,,,\r\n",
     "poiconv: 1 Datensätze gelesen, 0 gefiltert, 1 geschrieben\n"},
    {"a bare LineString",
     "\n{\"type\":\"LineString\",\"coordinates\":[[0,0],[2,0]]}",
     {},
     "",
     "poiconv: Warnung: Feature 1 (Zeile 2): LineString übersprungen" + kAreasHint +
         "\n"
         "poiconv: Warnung: in.json enthält keine POIs\n"
         "poiconv: 0 Datensätze gelesen, 0 gefiltert, 0 geschrieben, 1 übersprungen, 2 Warnungen\n"},
    {"a bare LineString with --areas",
     "\n{\"type\":\"LineString\",\"coordinates\":[[0,0],[2,0]]}",
     {"--areas"},
     ",,1.00000,0.00000,,,,\r\n",
     "poiconv: 1 Datensätze gelesen, 0 gefiltert, 1 geschrieben\n"},
    {"features without position in a sequence",
     "\x1E{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"Name\":\"Nirgends\"}}\n"
     "\x1E{\"type\":\"Feature\",\"properties\":{}}\n"
     "\x1E{\"type\":\"Feature\",\"geometry\":{\"type\":\"MultiPoint\",\"coordinates\":[]}}\n"
     "\x1E{\"type\":\"Feature\",\"geometry\":{\"type\":\"GeometryCollection\",\"geometries\":[]}}\n"
     "\x1E{\"type\":\"Feature\",\"geometry\":{\"coordinates\":[1,2]}}\n",
     {"--from", "geojsonseq"},
     "",
     "poiconv: Warnung: Feature 1 (Nirgends, Zeile 1): Geometrie null übersprungen\n"
     "poiconv: Warnung: Feature 2 (Zeile 2): ohne Geometrie übersprungen\n"
     "poiconv: Warnung: Feature 3 (Zeile 3): MultiPoint ohne Koordinaten übersprungen\n"
     "poiconv: Warnung: Feature 4 (Zeile 4): GeometryCollection ohne Koordinaten übersprungen\n"
     "poiconv: Warnung: Feature 5 (Zeile 5): Geometrie ohne Typ übersprungen\n"
     "poiconv: Warnung: in.json enthält keine POIs\n"
     "poiconv: 0 Datensätze gelesen, 0 gefiltert, 0 geschrieben, 5 übersprungen, 6 Warnungen\n"},
    {"newline-delimited values that are no object",
     "[{\"type\":\"Point\",\"coordinates\":[1,2]}]\n42\n\"Text\"\nnull\n{\"type\":\"Point\",\"coordinates\":[3,4]}\n",
     {},
     ",,3.00000,4.00000,,,,\r\n",
     "poiconv: Warnung: Feature 1 (Zeile 1): JSON-Wert übersprungen; kein GeoJSON-Objekt\n"
     "poiconv: Warnung: Feature 2 (Zeile 2): JSON-Wert übersprungen; kein GeoJSON-Objekt\n"
     "poiconv: Warnung: Feature 3 (Zeile 3): JSON-Wert übersprungen; kein GeoJSON-Objekt\n"
     "poiconv: Warnung: Feature 4 (Zeile 4): JSON-Wert übersprungen; kein GeoJSON-Objekt\n"
     "poiconv: 1 Datensätze gelesen, 0 gefiltert, 1 geschrieben, 4 übersprungen, 4 Warnungen\n"},
};

class GeoJsonShapes : public ::testing::TestWithParam<Shapes> {};

TEST_P(GeoJsonShapes, GiveTheirPointsOrAreNamed) {
  const Shapes& s = GetParam();
  TempDir dir;
  WriteFile(dir / "in.json", s.content);
  std::vector<std::string> args = s.options;
  args.insert(args.end(), {"--progress", "in.json", "out.csv"});
  CliResult r = RunCliIn(dir, args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, s.err);
  EXPECT_EQ(ReadFile(dir / "out.csv"), s.csv);
}

INSTANTIATE_TEST_SUITE_P(Table, GeoJsonShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

// Every kind of line and area, and what no POI can be made of: without
// --areas each is named with its number, name, line and type; with it
// lines and areas give a point each; under --strict the first ends the run.
TEST(GeoJsonGeometry, LinesAndAreasWithAndWithoutAreas) {
  TempDir dir;
  const std::string input = Fixture("shapes.geojson");
  const std::string neverPoints =
      "poiconv: Warnung: Feature 7 (leer, Zeile 17): Geometrie null übersprungen\n"
      "poiconv: Warnung: Feature 8 (Zeile 18): Point ohne Koordinaten übersprungen\n"
      "poiconv: Warnung: Feature 9 (Kreis, Zeile 19): Circle übersprungen; unbekannter Geometrietyp\n";

  std::string linesAndAreas;
  for (const char* feature :
       {"Feature 2 (Rhein, Zeile 3): LineString", "Feature 3 (Platz mit Brunnen, Zeile 5): Polygon",
        "Feature 4 (Teile, Zeile 9): MultiLineString", "Feature 5 (Inseln, Zeile 11): MultiPolygon"}) {
    linesAndAreas += "poiconv: Warnung: " + std::string(feature) + " übersprungen" + kAreasHint + "\n";
  }
  const std::string collection =
      "poiconv: Warnung: Feature 10 (Gelände, Zeile 20): GeometryCollection übersprungen" + kAreasHint + "\n";
  CliResult r = RunCliIn(dir, {"--progress", input, "out.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, linesAndAreas + neverPoints + collection +
                       "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben, 8 übersprungen, 8 Warnungen\n");
  // The point of a collection beside a line.
  EXPECT_EQ(ReadFile(dir / "out.csv"), "Punkt,,7.00000,50.00000,,,,\r\nSammlung,,5.00000,5.00000,,,,\r\n");

  r = RunCliIn(dir, {"--progress", "--areas", input, "out.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, neverPoints +
                       "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: waterway (1)\n"
                       "poiconv: 7 Datensätze gelesen, 0 gefiltert, 7 geschrieben, 3 übersprungen, "
                       "1 Eigenschaften ausgelassen, 4 Warnungen\n");
  EXPECT_EQ(ReadFile(dir / "out.csv"),
            "Punkt,,7.00000,50.00000,,,,\r\n"
            // The middle of the line.
            "Rhein,,1.00000,0.00000,,,,\r\n"
            // The centroid lies in the hole (read before the type): the
            // middle of the wider stretch beside it.
            "Platz mit Brunnen,,0.80000,1.00000,,,,\r\n"
            // The middle of the longest part.
            "Teile,,10.00000,2.00000,,,,\r\n"
            // The centroid of both lies between them: the wider one.
            "Inseln,,11.00000,0.90000,,,,\r\n"
            // The point wins over the line.
            "Sammlung,,5.00000,5.00000,,,,\r\n"
            // The area wins over the line.
            "Gel\xE4" "nde,,31.00000,1.00000,,,,\r\n");

  r = RunCliIn(dir, {"--strict", input, "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(": Feature 2 (Rhein, Zeile 3): LineString übersprungen" + kAreasHint + "\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadFile(dir / "out.csv"), "Punkt,,7.00000,50.00000,,,,\r\n");
}

// An area of many corners, with a hole, its coordinates before its type:
// read whole, and its point lies inside it.
TEST(GeoJsonGeometry, LargeAreaWithHole) {
  constexpr int kCorners = 100000;
  std::string ring;
  auto circle = [&](double cx, double cy, double radius) {
    ring += '[';
    for (int i = 0; i <= kCorners; ++i) {
      const double a = 2 * std::numbers::pi * (i % kCorners) / kCorners;
      if (i > 0) ring += ',';
      ring += '[' + std::to_string(cx + radius * std::cos(a)) + ',' + std::to_string(cy + radius * std::sin(a)) + ']';
    }
    ring += ']';
  };
  circle(10, 20, 1);
  ring += ',';
  // A hole around the centroid: the point moves beside it.
  circle(10, 20, 0.5);
  TempDir dir;
  WriteFile(dir / "in.geojson", R"({"type":"Feature","properties":{"name":"Ring"},"geometry":{"coordinates":[)" + ring +
                                    R"(],"type":"Polygon"}})");
  CliResult r = RunCliIn(dir, {"--areas", "in.geojson", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  // On the horizontal through the centroid, the middle of the left or the
  // right stretch of the ring: 0.75 from the centre.
  const std::string csv = ReadFile(dir / "out.csv");
  EXPECT_TRUE(csv == "Ring,,9.25000,20.00000,,,,\r\n" || csv == "Ring,,10.75000,20.00000,,,,\r\n") << csv;
}

}  // namespace
}  // namespace poi
