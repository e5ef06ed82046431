// JSON as it comes from open-data portals: damaged texts named in German
// with their line and column, JSON that is no GeoJSON, a collection without
// features, null values, and coordinates in metres under
// --input-coords mercator in every format that reads them.

#include <gtest/gtest.h>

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

struct JsonCase {
  const char* what;
  std::string content;
  std::vector<std::string> options;
  int status;
  std::string err;
  std::string csv;
};

void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.what; }

const std::string kPoint = R"({"type":"Feature","geometry":{"type":"Point","coordinates":[2,1]},"properties":{"name":"A"}})";

const JsonCase kJsonCases[] = {
    {"a key without quotes", "{\"type\":\"FeatureCollection\",\"features\":[\n" + kPoint + ",\n{\"properties\":{1:2}}]}",
     {}, 1,
     "poiconv: Datensatz 2, Zeile 3: Fehlerhaftes JSON in Zeile 3, Spalte 16: erwartet wird ein Schlüssel in "
     "Anführungszeichen oder '}', nicht '1'\n",
     "A,,2.00000,1.00000,,,,\r\n"},
    {"a member without a colon", "{\"type\" \"FeatureCollection\"}", {}, 1,
     "poiconv: Datensatz 1, Zeile 1: Fehlerhaftes JSON in Zeile 1, Spalte 9: erwartet wird ':' zwischen Schlüssel "
     "und Wert, nicht '\"'\n",
     ""},
    {"a comma before the end of a list", "{\"type\":\"FeatureCollection\",\"features\":[\n" + kPoint + ",\n]}", {},
     1,
     "poiconv: Datensatz 2, Zeile 3: Fehlerhaftes JSON in Zeile 3, Spalte 1: erwartet wird nach dem ',' ein Wert, "
     "nicht ']'\n",
     "A,,2.00000,1.00000,,,,\r\n"},
    {"two members without a comma", "{\"type\":\"Feature\"\n  \"geometry\":null}", {}, 1,
     "poiconv: Datensatz 1, Zeile 2: Fehlerhaftes JSON in Zeile 2, Spalte 3: erwartet wird ',' oder '}' im Objekt, "
     "nicht '\"'\n",
     ""},
    {"a misspelt word", "{\"type\":\"Feature\",\"properties\":{\"a\":tru}}", {}, 1,
     "poiconv: Datensatz 1, Zeile 1: Fehlerhaftes JSON in Zeile 1, Spalte 37: das Wort 'tru' gibt es in JSON nicht; "
     "erlaubt sind true, false und null\n",
     ""},
    {"a number without digits", "{\"type\":\"Point\",\"coordinates\":[-x,1]}", {}, 1,
     "poiconv: Datensatz 1, Zeile 1: Fehlerhaftes JSON in Zeile 1, Spalte 32: die Zahl '-x' ist fehlerhaft\n", ""},
    // Columns count characters: ö is one.
    {"a byte that is no UTF-8", "{\"type\":\"Feature\",\n\"properties\":{\"name\":\"K\xC3\xB6ln \xFF\"}}", {}, 1,
     "poiconv: Datensatz 1, Zeile 2: Fehlerhaftes JSON in Zeile 2, Spalte 28: ein Text ist kein gültiges UTF-8 "
     "(Byte 0xFF)\n",
     ""},
    {"a control character in a text", "{\"type\":\"Feature\",\"properties\":{\"name\":\"a\tb\"}}", {}, 1,
     "poiconv: Datensatz 1, Zeile 1: Fehlerhaftes JSON in Zeile 1, Spalte 42: ein Text enthält ein Steuerzeichen "
     "(0x09); es muss als \\u-Folge stehen\n",
     ""},
    {"an escape that JSON does not have", "{\"type\":\"Feature\",\"properties\":{\"name\":\"a\\qb\"}}", {}, 1,
     "poiconv: Datensatz 1, Zeile 1: Fehlerhaftes JSON in Zeile 1, Spalte 42: ein \\ im Text steht vor 'qb', das es "
     "nicht maskieren kann\n",
     ""},
    {"JSON cut short", "{\"type\":\"FeatureCollection\",\"features\":[\n" + kPoint, {}, 1,
     "poiconv: Datensatz 2, Zeile 2: Fehlerhaftes JSON in Zeile 2, Spalte 93: das JSON endet, bevor eine Liste mit "
     "']' geschlossen ist\n",
     "A,,2.00000,1.00000,,,,\r\n"},

    // JSON, but no GeoJSON: an error that says what it is.
    {"an object of other keys", "{\"hello\":[1]}", {}, 1,
     "poiconv: Datensatz 1, Zeile 1: Die Datei ist kein GeoJSON: ihr JSON-Objekt hat weder \"type\" noch "
     "\"features\"; es hat nur die Schlüssel hello\n",
     ""},
    {"an empty object", "{}\n", {}, 1,
     "poiconv: Datensatz 1, Zeile 1: Die Datei ist kein GeoJSON: ihr JSON-Objekt hat weder \"type\" noch "
     "\"features\"; es ist leer\n",
     ""},
    {"an answer of the OSM query service read as GeoJSON",
     "{\"version\":0.6,\"generator\":\"Overpass API\",\"elements\":[]}", {"--from", "geojson"}, 1,
     "poiconv: Datensatz 1, Zeile 1: Die Datei ist kein GeoJSON: ihr JSON-Objekt hat weder \"type\" noch "
     "\"features\"; mit \"elements\" sieht es nach OSM-Daten des Overpass-Dienstes aus (--from osm)\n",
     ""},
    {"a Feature that does not name its type",
     "{\"geometry\":{\"type\":\"Point\",\"coordinates\":[2,1]},\"properties\":{\"name\":\"A\"}}", {}, 0, "",
     "A,,2.00000,1.00000,,,,\r\n"},

    // A document without a POI is said as an empty file is.
    {"a FeatureCollection without features", "{\"type\":\"FeatureCollection\",\"features\":[]}\n", {}, 0,
     "poiconv: Warnung: in.geojson enthält keine POIs\n", ""},
    {"a FeatureCollection without features under --strict", "{\"type\":\"FeatureCollection\",\"features\":[]}\n",
     {"--strict"}, 1, "poiconv: in.geojson enthält keine POIs\n", ""},
};

class JsonInput : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonInput, IsReadOrNamedInGerman) {
  const JsonCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "in.geojson", c.content);
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"in.geojson", "out.csv"});
  const CliResult r = RunCliIn(dir, args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(ReadFile(dir / "out.csv"), c.csv);
}

INSTANTIATE_TEST_SUITE_P(Table, JsonInput, ::testing::ValuesIn(kJsonCases),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

// A null says that a value is absent. GeoJSON and a table keep it (as null,
// as an empty cell); every other format leaves it out, and no field or
// property becomes the text "null".
TEST(JsonNull, IsAbsentWhereNoNullCanBe) {
  TempDir dir;
  WriteFile(dir / "in.geojson",
            R"({"type":"FeatureCollection","features":[{"type":"Feature","id":null,)"
            R"("geometry":{"type":"Point","coordinates":[2,1]},)"
            R"("properties":{"name":null,"description":null,"addr:street":null,"note":null,"Ort":null}}]})");
  // Nothing is left out that the output could hold: no warning.
  for (const char* out : {"out.kml", "out.gpx", "out.osm", "out.csv", "out.dat"}) {
    const CliResult r = RunCliIn(dir, {"in.geojson", out});
    EXPECT_EQ(r.status, 0) << out << r.err;
    EXPECT_EQ(r.err, "") << out;
    EXPECT_EQ(ReadFile(dir / out).find("null"), std::string::npos) << out << ": " << ReadFile(dir / out);
  }
  EXPECT_EQ(ReadFile(dir / "out.csv"), ",,2.00000,1.00000,,,,\r\n") << "no field is \"null\"";

  // Through KML to GPX, as from a portal's file to a phone.
  CliResult r = RunCliIn(dir, {"out.kml", "again.gpx"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "again.gpx").find("null"), std::string::npos) << ReadFile(dir / "again.gpx");

  r = RunCliIn(dir, {"in.geojson", "out.geojson"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile(dir / "out.geojson")
                .find(R"("properties":{"name":null,"description":null,"note":null,"Ort":null}})"),
            std::string::npos)
      << ReadFile(dir / "out.geojson");

  r = RunCliIn(dir, {"--to", "table", "in.geojson", "out.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string table = ReadFile(dir / "out.txt");
  EXPECT_EQ(table.find("null"), std::string::npos) << table;
  EXPECT_NE(table.find(";Y2;name (2);description;note;Ort (2)\r\n;;2,00000;1,00000;;;;;Dynamic POI;;;2,00000;1,00000;;;;\r\n"),
            std::string::npos)
      << table;
}

// Metres in a file whose geometry is degrees by its definition: taken as
// they are under --input-coords mercator, and without it the hint, where
// the numbers fit our Mercator.
struct MetresCase {
  const char* what;
  const char* file;
  std::string content;
};

void PrintTo(const MetresCase& c, std::ostream* os) { *os << c.what; }

std::string Geometry(const char* x, const char* y) {
  return std::string(R"({"type":"Feature","geometry":{"type":"Point","coordinates":[)") + x + "," + y +
         R"(]},"properties":{"name":"Dom"}})";
}
std::string Gpx(const char* x, const char* y) {
  return std::string(R"(<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1"><wpt lat=")") + y +
         "\" lon=\"" + x + "\"><name>Dom</name></wpt></gpx>\n";
}
std::string Kml(const char* x, const char* y) {
  return std::string("<kml><Placemark><name>Dom</name><Point><coordinates>") + x + "," + y +
         "</coordinates></Point></Placemark></kml>\n";
}

constexpr const char* kX = "773699.3356081004";
constexpr const char* kY = "6603539.262520086";

const MetresCase kMetresCases[] = {
    {"GeoJSON geometry", "in.geojson", Geometry(kX, kY)},
    // As a run that took metres for degrees wrote them.
    {"GeoJSON exact fields", "in.geojson",
     std::string(R"({"type":"Feature","geometry":null,"properties":{"name":"Dom","poi:x":")") + kX +
         R"(","poi:y":")" + kY + "\"}}"},
    {"GPX", "in.gpx", Gpx(kX, kY)},
    {"KML", "in.kml", Kml(kX, kY)},
    {"table", "in.txt", std::string("Name;X;Y\r\nDom;") + kX + ";" + kY + "\r\n"},
    {"CSV", "in.csv", std::string("Dom,,") + kX + "," + kY + ",,,,\r\n"},
};

class Metres : public ::testing::TestWithParam<MetresCase> {};

TEST_P(Metres, AreTakenAsTheyAreUnderInputCoordsMercator) {
  const MetresCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / c.file, c.content);
  const std::vector<std::string> from =
      std::string(c.file) == "in.txt" ? std::vector<std::string>{"--from", "table"} : std::vector<std::string>{};
  std::vector<std::string> args = from;
  args.insert(args.end(), {"--input-coords", "mercator", c.file, "out.csv"});
  CliResult r = RunCliIn(dir, args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir / "out.csv"), "Dom,,6.95803,50.94133,,,,\r\n");

  // Read as degrees: the hint.
  args = from;
  args.insert(args.end(), {c.file, "out.csv"});
  r = RunCliIn(dir, args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("Länge/Breite 773699.3356081004/6603539.262520086 liegt nicht in ±180°/±90°. Ist die Eingabe "
                       "in Mercator? Dann --input-coords mercator\n"),
            std::string::npos)
      << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, Metres, ::testing::ValuesIn(kMetresCases),
                         [](const auto& info) { return test::NameOf(info.param.what); });

// Beyond the half circumference of our sphere (π · 6371014 m) no number is
// a metre of it: the warning says only that the position is out of range.
TEST(Metres, BeyondOurMercatorGetNoHint) {
  const struct {
    const char* file;
    std::string content;
  } cases[] = {{"in.geojson", Geometry("21000000", "100")},
               {"in.gpx", Gpx("-30000000", "100")},
               {"in.kml", Kml("1e300", "100")},
               {"in.csv", "Dom,,21000000,100,,,,\r\n"}};
  for (const auto& c : cases) {
    TempDir dir;
    WriteFile(dir / c.file, c.content);
    const CliResult r = RunCliIn(dir, {c.file, "out.geojson"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("liegt nicht in ±180°/±90°\n"), std::string::npos) << c.file << ": " << r.err;
    EXPECT_EQ(r.err.find("Mercator"), std::string::npos) << c.file << ": " << r.err;
  }
  // Writing GPX, the error has no hint either.
  TempDir dir;
  WriteFile(dir / "in.csv", "Dom,,21000000,100,,,,\r\n");
  const CliResult r = RunCliIn(dir, {"in.csv", "out.gpx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("liegt nicht in ±180°/±90° und ist in GPX keine Position\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Mercator"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace poi
