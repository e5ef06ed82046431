// GPX, KML and GeoJSON as other programs write them, and as strangers may
// send them: what is a POI, what is skipped and counted, and what ends the
// run with which message.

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

// Prologue for a GPX 1.1 file, shared by the GPX cases. Each case appends its own elements and,
// where it wants a whole document, the closing </gpx>. kTwoWaypoints leaves that tag off, which is
// how the failure table gets files that end inside an element.
constexpr std::string_view kGpxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
constexpr std::string_view kKmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n";

// One row of the table of inputs that convert with status 0. The content is written under `file`
// in a fresh folder and converted with `options`. Both the output and the whole of stderr are
// compared exactly.
struct Foreign {
  // Printed by PrintTo and turned into the parameter's name through NameOf, so it should stay
  // distinct from every other row's label.
  const char* what;
  std::string file;  // name, with its ending
  // Written byte for byte. The literals carry UTF-8 as escapes, so a name like \xC3\xBC reaches
  // the reader as two bytes.
  std::string content;
  // Put in front of --progress and the two file names, so they act before the input is named.
  std::vector<std::string> options;
  // The records as our CSV, and what is said on stderr after "poiconv: ":
  // the summary line, after the warnings where there are any.
  std::string csv;
  // The test adds the first "poiconv: " and the final newline itself. Every further line inside
  // this text must bring its own "poiconv: " prefix and line break. An empty csv beside it marks
  // the DAT row; see toDat below.
  std::string summary;
};

// gtest calls this overload to print a parameter in a failure message. It prints only the label
// rather than the whole struct with the file contents.
void PrintTo(const Foreign& f, std::ostream* os) { *os << f.what; }

const Foreign kForeign[] = {
    {"GPX waypoints, route and track points by default",
     "a.gpx",
     std::string(kGpxHead) +
         "<wpt lat=\"50.5\" lon=\"7.25\"><ele>12</ele><name>  Alt  </name><cmt>nur Kommentar</cmt></wpt>\n"
         "<rte><rtept lat=\"1\" lon=\"2\"><name>R</name></rtept></rte>\n"
         "<trk><trkseg><trkpt lat=\"3\" lon=\"4\"><name>T</name></trkpt></trkseg></trk>\n"
         "<wpt lat=\"51\" lon=\"8\"><name>B</name><cmt>c</cmt><desc>d</desc></wpt></gpx>\n",
     {},
     "  Alt  ,nur Kommentar,7.25000,50.50000,,,,\r\nB,d,8.00000,51.00000,,,,\r\n",
     // The route and the track are counted with the option that takes
     // them. The elevation, and the comment beside the description, are
     // properties.
     "Warnung: a.gpx: 1 Route, 1 Routenpunkt, 1 Track, 1 Trackpunkt übersprungen, "
     "--gpx-points wpt,rtept,trkpt nimmt sie\n"
     "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: cmt (1), ele (1)\n"
     "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben, 4 übersprungen, 2 Eigenschaften ausgelassen, "
     "2 Warnungen"},
    {"GPX route and track points when asked for",
     "a.gpx",
     std::string(kGpxHead) +
         "<wpt lat=\"50.5\" lon=\"7.25\"><name>W</name></wpt>\n"
         "<rte><rtept lat=\"1\" lon=\"2\"><name>R</name></rtept></rte>\n"
         "<trk><trkseg><trkpt lat=\"3\" lon=\"4\"><name>T</name></trkpt></trkseg></trk></gpx>\n",
     {"--gpx-points", "rtept,trkpt"},
     "R,,2.00000,1.00000,,,,\r\nT,,4.00000,3.00000,,,,\r\n",
     "Warnung: a.gpx: 1 Wegpunkt übersprungen, --gpx-points wpt,rtept,trkpt nimmt sie\n"
     "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben, 1 übersprungen, 1 Warnung"},
    {"GPX 1.0, a waypoint without position, other programs' extensions, our fields passed on by GDAL",
     "a.gpx",
     "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\" "
     "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\" xmlns:ogr=\"http://osgeo.org/gdal\">"
     "<wpt><name>ohne</name></wpt>"
     "<wpt lat=\"48\" lon=\"11\"><name>M&amp;M</name><extensions><gpxx:WaypointExtension><gpxx:Address>"
     "<gpxx:City>Nicht</gpxx:City></gpxx:Address></gpxx:WaypointExtension><ogr:poi_city>M\xC3\xBCnchen</ogr:poi_city>"
     "<ogr:poi_postcode>80331</ogr:poi_postcode></extensions></wpt></gpx>",
     {},
     "M&M,,11.00000,48.00000,80331,M\xFCnchen,,\r\n",
     // Garmin's city is a property where the city has a value of its own.
     "Warnung: Wegpunkt 1 (ohne, Zeile 2): ohne lat/lon übersprungen\n"
     "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: gpxx:City (1)\n"
     "poiconv: 1 Datensätze gelesen, 0 gefiltert, 1 geschrieben, 1 übersprungen, 1 Eigenschaften ausgelassen, "
     "2 Warnungen"},
    {"KML placemarks at any depth; points of collections taken, lines and areas skipped",
     "a.kml",
     std::string(kKmlHead) +
         "<Folder><Folder><Placemark><name>Tief</name><description><![CDATA[<b>fett</b>]]></description>"
         "<Point><coordinates>\n  7.5,50.25,120 \n</coordinates></Point></Placemark></Folder>\n"
         "<Placemark><name>Linie</name><LineString><coordinates>1,2 3,4</coordinates></LineString></Placemark>\n"
         "<Placemark><name>Fl\xC3\xA4" "che</name><Polygon><outerBoundaryIs><LinearRing><coordinates>1,2 3,4 5,6 1,2"
         "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>\n"
         "<Placemark><name>Mehr</name><MultiGeometry><Point><coordinates>1,2</coordinates></Point>"
         "</MultiGeometry></Placemark>\n"
         "<Placemark><name>Nichts</name></Placemark></Folder>\n"
         "<Placemark><name>GDAL</name><ExtendedData><SchemaData schemaUrl=\"#s\">"
         "<SimpleData name=\"addr:street\">Weg</SimpleData><SimpleData name=\"poi_header\">H</SimpleData>"
         "<SimpleData name=\"other\">x</SimpleData></SchemaData>"
         "<Data name=\"addr_city\"><displayName>Ort</displayName><value>Bonn</value></Data></ExtendedData>"
         "<Point><coordinates>8,51</coordinates></Point></Placemark>\n"
         "</Document></kml>\n",
     {},
     "Tief,<b>fett</b>,7.50000,50.25000,,,,\r\nMehr,,1.00000,2.00000,,,,\r\nGDAL,,8.00000,51.00000,,Bonn,Weg,\r\n",
     "Warnung: Placemark 2 (Linie, Zeile 6): LineString übersprungen; --areas nimmt Linien und Flächen als Punkt\n"
     "poiconv: Warnung: Placemark 3 (Fläche, Zeile 7): Polygon übersprungen; --areas nimmt Linien und Flächen als "
     "Punkt\n"
     "poiconv: Warnung: Placemark 5 (Nichts, Zeile 9): ohne Geometrie übersprungen\n"
     "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: other (1)\n"
     "poiconv: 3 Datensätze gelesen, 0 gefiltert, 3 geschrieben, 3 übersprungen, 1 Eigenschaften ausgelassen, "
     "4 Warnungen"},
    {"GeoJSON: keys in any order, numbers as text, nulls, foreign members, other geometries skipped",
     "a.geojson",
     "{\"features\":[\n"
     "{\"properties\":{\"name\":\"Sp\\u00e4t\",\"addr:postcode\":1067,\"addr_street\":\"Weg\",\"tags\":{\"a\":[1,2]},"
     "\"description\":null},\"type\":\"Feature\",\"geometry\":{\"coordinates\":[13.5,52.25,34],\"type\":\"Point\"}},\n"
     "{\"type\":\"Feature\",\"properties\":null,\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[1,2],[3,4]]}},\n"
     "{\"type\":\"Feature\",\"properties\":{\"name\":\"leer\"},\"geometry\":null},\n"
     "{\"type\":\"Feature\",\"id\":7,\"geometry\":{\"type\":\"Point\",\"coordinates\":[-0.5,1e1]},"
     "\"properties\":{\"name\":\"\\\"Q\\\"\",\"poi:x2\":1.25,\"poi:extra7\":true}}\n"
     "],\"type\":\"FeatureCollection\",\"bbox\":[0,0,1,1]}",
     {"--to", "dat"},
     "",
     // Each skipped feature named; the JSON values that DAT has no place for
     // counted, the null among them not: it is no value.
     "Warnung: Feature 2 (Zeile 3): LineString übersprungen; --areas nimmt Linien und Flächen als Punkt\n"
     "poiconv: Warnung: Feature 3 (leer, Zeile 4): Geometrie null übersprungen\n"
     "poiconv: Warnung: DAT nimmt keine Eigenschaften auf; ausgelassen: @id (1), tags (1)\n"
     "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben, 2 übersprungen, 2 Eigenschaften ausgelassen, "
     "3 Warnungen"},
    {"a single GeoJSON Feature",
     "a.json",
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[1.5,2.5]},\"properties\":{\"name\":\"F\"}}",
     {},
     "F,,1.50000,2.50000,,,,\r\n",
     "1 Datensätze gelesen, 0 gefiltert, 1 geschrieben"},
    {"GeoJSON text sequence and newline-delimited Features",
     "a.geojsons",
     "\x1E{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]},\"properties\":{\"name\":\"A\"}}\n"
     "\x1E{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[3,4]},\"properties\":{\"name\":\"B\"}}\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[5,6]},\"properties\":{}}\n",
     {},
     "A,,1.00000,2.00000,,,,\r\nB,,3.00000,4.00000,,,,\r\n,,5.00000,6.00000,,,,\r\n",
     "3 Datensätze gelesen, 0 gefiltert, 3 geschrieben"},
};

// Holds no state of its own. INSTANTIATE_TEST_SUITE_P makes one instance of the test below for
// each row of kForeign.
class ForeignFiles : public ::testing::TestWithParam<Foreign> {};

TEST_P(ForeignFiles, GiveTheirPoisAndCountWhatIsSkipped) {
  const Foreign& f = GetParam();
  TempDir dir;
  // A fresh TempDir per row, so no row sees another row's input or output.
  WriteFile(dir / f.file, f.content);
  std::vector<std::string> args = f.options;
  // --progress makes the run end with the count line that summary holds. The input and output
  // names come last, after the row's own options.
  args.insert(args.end(), {"--progress", f.file, "out.csv"});
  // Only the GeoJSON row has an empty csv. It also passes --to dat, so its output is checked
  // through --show rather than as text.
  const bool toDat = f.csv.empty();
  // Swaps "out.csv" for a name without an ending, so the output format comes from --to dat alone.
  if (toDat) args.back() = "out";
  CliResult r = RunCliIn(dir, args);
  // ASSERT stops the test: after a failed run, stderr is shown and nothing else is compared.
  ASSERT_EQ(r.status, 0) << r.err;
  // An exact match, so a further warning, a missing one or a changed order of warnings all fail
  // the row.
  EXPECT_EQ(r.err, "poiconv: " + f.summary + "\n");
  if (!toDat) {
    EXPECT_EQ(ReadFile(dir / "out.csv"), f.csv);
    return;
  }
  // Every field of the GeoJSON case, through --show.
  r = RunCliIn(dir, {"--show", "--from", "dat", "out"});
  // An empty DAT text is a blank.
  EXPECT_NE(r.out.find("Datensatz 1\n  Trava Header: Dynamic POI\n  Name:         Spät\n  Bemerkung:     \n"),
            std::string::npos)
      << r.out;
  // The input's addr_street fills the street field like addr:street would. The JSON number 1067
  // lands in the post code as text.
  EXPECT_NE(r.out.find("  Strasse:      Weg\n"), std::string::npos);
  EXPECT_NE(r.out.find("  Postleitzahl: 1067\n"), std::string::npos);
  // The second record, whose name the JSON escapes turned into a text with real quote marks.
  EXPECT_NE(r.out.find("  Name:         \"Q\"\n"), std::string::npos);
  // poi:extra7 with the JSON literal true fills field 7 with the text true.
  EXPECT_NE(r.out.find("  Feld 7:       true\n"), std::string::npos);
  // The coordinates [-0.5,1e1] give x -0.5 and y 10, the exponent form included. poi:x2 sets X2 to
  // 1.25. Y2 has no key in the input and equals the latitude.
  EXPECT_NE(r.out.find("  Lat./E:       -0.50000\n  Long./N:      10.00000\n  X2:           1.25000\n"
                       "  Y2:           10.00000\n"),
            std::string::npos)
      << r.out;
}

// Parameter names must be identifiers, which NameOf makes from the label. substr(0, 60) cuts long
// labels, so labels must still differ within that length.
INSTANTIATE_TEST_SUITE_P(Table, ForeignFiles, ::testing::ValuesIn(kForeign),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

// One row of the table of inputs that end the run with status 1.
struct Failure {
  const char* what;
  std::string file;
  std::string content;
  // stderr, and the records written before the failure as our CSV.
  std::string err;
  // The CSV written before the failure. The reader hands on records one by one, so a fault in
  // record 3 leaves records 1 and 2 in the file.
  std::string csv;
};

// Prints only the label, as for Foreign.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.what; }

const std::string kTwoWaypoints = std::string(kGpxHead) +
                                  "<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt>\n"
                                  "<wpt lat=\"3\" lon=\"4\"><name>B</name></wpt>\n";

const Failure kFailures[] = {
    {"XML tags that do not match", "a.gpx", kTwoWaypoints + "<wpt lat=\"5\" lon=\"6\"><name>C</wpt>\n</gpx>\n",
     "poiconv: Datensatz 3, Zeile 5: End-Tag passt nicht zum Start-Tag\n",
     "A,,2.00000,1.00000,,,,\r\nB,,4.00000,3.00000,,,,\r\n"},
    {"XML cut short in a tag", "a.gpx", kTwoWaypoints + "<wpt lat=\"5\" lon=\"6\"><na",
     "poiconv: Datensatz 3, Zeile 5: Fehlerhaftes Tag\n", "A,,2.00000,1.00000,,,,\r\nB,,4.00000,3.00000,,,,\r\n"},
    {"XML cut short after a waypoint", "a.gpx", kTwoWaypoints,
     "poiconv: Datensatz 3, Zeile 4: Das Dokument endet mitten in einem Element\n",
     "A,,2.00000,1.00000,,,,\r\nB,,4.00000,3.00000,,,,\r\n"},
    {"two documents in one file", "a.kml",
     "<kml><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark></kml>\n<kml/>",
     "poiconv: Datensatz 2, Zeile 2: Nach dem Ende des Dokuments folgt noch etwas\n", ",,1.00000,2.00000,,,,\r\n"},
    {"an entity declared in the document (billion laughs)", "a.gpx",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n<!ENTITY a \"aaaaaaaaaa\">\n<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">\n]>\n"
     "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"1\" lon=\"2\"><name>&b;</name></wpt></gpx>\n",
     "poiconv: Datensatz 1, Zeile 3: Entitätsdeklarationen sind nicht erlaubt\n", ""},
    {"an external entity naming a local file", "a.kml",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE kml [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
     "<kml><Placemark><name>&x;</name><Point><coordinates>1,2</coordinates></Point></Placemark></kml>\n",
     "poiconv: Datensatz 1, Zeile 2: Entitätsdeklarationen sind nicht erlaubt\n", ""},
    {"an entity that is not declared", "a.kml",
     "<kml><Placemark><name>&x;</name><Point><coordinates>1,2</coordinates></Point></Placemark></kml>\n",
     "poiconv: Datensatz 1, Zeile 1: Unbekannte Entität\n", ""},
    {"an empty XML file", "a.kml", " \n", "poiconv: Datensatz 1, Zeile 1: Die Datei enthält kein XML\n", ""},
    {"an empty GeoJSON file", "a.geojson", "\n", "poiconv: Datensatz 1, Zeile 2: Die Datei enthält kein JSON\n", ""},
    {"GeoJSON cut short", "a.geojson", "{\"type\":\"FeatureCollection\",\"features\":[",
     "poiconv: Datensatz 1, Zeile 1: Fehlerhaftes JSON in Zeile 1, Spalte 41: das JSON endet, bevor eine Liste mit "
     "']' geschlossen ist\n",
     ""},
    {"JSON that breaks off", "a.geojson",
     "{\"type\":\"FeatureCollection\",\"features\":[\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[2,1]},\"properties\":{\"name\":\"A\"}},\n"
     "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[4,3]}}\n"
     "{\"type\":\"Feature\"}]}",
     "poiconv: Datensatz 3, Zeile 4: Fehlerhaftes JSON in Zeile 4, Spalte 1: erwartet wird ',' oder ']' in der "
     "Liste, nicht '{'\n",
     "A,,2.00000,1.00000,,,,\r\n,,4.00000,3.00000,,,,\r\n"},
    {"JSON without a comma between members", "a.geojson",
     "{\"type\":\"FeatureCollection\",\"features\":[\n{\"type\":\"Feature\" \"geometry\":null}]}\n",
     "poiconv: Datensatz 1, Zeile 2: Fehlerhaftes JSON in Zeile 2, Spalte 19: erwartet wird ',' oder '}' im Objekt, "
     "nicht '\"'\n",
     ""},
    {"JSON with a misspelt true", "a.geojson",
     "{\"type\":\"FeatureCollection\",\"features\":[\n{\"type\":\"Feature\",\n\"properties\":{\"a\":tru}}]}\n",
     "poiconv: Datensatz 1, Zeile 3: Fehlerhaftes JSON in Zeile 3, Spalte 19: das Wort 'tru' gibt es in JSON nicht; "
     "erlaubt sind true, false und null\n",
     ""},
};

// Holds no state. One instance runs for each row of kFailures.
class BrokenFiles : public ::testing::TestWithParam<Failure> {};

TEST_P(BrokenFiles, EndWithAGermanMessageAfterTheRecordsBefore) {
  const Failure& f = GetParam();
  TempDir dir;
  WriteFile(dir / f.file, f.content);
  // No --progress, so stderr holds the error line and nothing else.
  CliResult r = RunCliIn(dir, {f.file, "out.csv"});
  // Status 1 is a failed read. A bad option gives 2, as BadFilterIsAUsageError in the OSM tests
  // shows.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, f.err);
  // Pins both that the records before the fault reach out.csv and that nothing of the broken
  // record follows them.
  EXPECT_EQ(ReadFile(dir / "out.csv"), f.csv);
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenFiles, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

// Texts are UTF-8 in these formats and Windows-1252 in the record.
TEST(MapReaders, CharactersWithoutAWindows1252FormFollowThePolicy) {
  TempDir dir;
  // The third waypoint's name mixes characters that have a Windows-1252 form with some that have
  // none. The first without one is U+0141, as the expected error names.
  WriteFile(dir / "a.gpx", kTwoWaypoints + "<wpt lat=\"5\" lon=\"6\"><name>\xC5\x81\xC3\xB3" "d\xC5\xBA "
                                           "\xF0\x9F\x98\x80</name></wpt>\n</gpx>\n");
  // No --unmappable option: the default ends the run with status 1 at the first such character.
  CliResult r = RunCliIn(dir, {"a.gpx", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "poiconv: Datensatz 3, Zeile 5: Zeichen U+0141 im Feld Name hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)\n");

  // The same file again under each policy: the CSV name expected and the end of the count line.
  struct Case {
    const char* policy;
    const char* name;
    const char* summary;
  } cases[] = {
      {"replace", "?\xF3" "d? ?", "3 Zeichen ersetzt"},
      {"translit", "L\xF3" "dz ?", "3 Zeichen ersetzt"},
  };
  // Both policies count 3 replaced characters. replace writes '?' for each of the three. translit
  // turns two into letters and leaves one '?', yet counts all three the same.
  for (const Case& c : cases) {
    r = RunCliIn(dir, {"--progress", "--unmappable", c.policy, "a.gpx", "out.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The count line keeps its three first counters and adds only the others that are not zero.
    // Nothing was skipped or dropped here, so only the replacement count follows.
    EXPECT_EQ(r.err, std::string("poiconv: 3 Datensätze gelesen, 0 gefiltert, 3 geschrieben, ") + c.summary + "\n");
    // The match starts after a CRLF, so it must be the start of the third row, not of the first.
    // The coordinates 6.00000,5.00000 are lon 6 and lat 5 of the input.
    EXPECT_NE(ReadFile(dir / "out.csv").find(std::string("\r\n") + c.name + ",,6.00000,5.00000"), std::string::npos)
        << c.policy;
  }
}

// An area whose rings have fewer than three corners encloses nothing: with
// --areas it is named and skipped, not taken for a point at its first
// corner.
TEST(MapReaders, AreasOfFewerThanThreeCornersAreSkipped) {
  // A one-feature GeoJSON and a one-placemark KML, each with a polygon of two corners, and the
  // warning each must start stderr with.
  struct Case {
    const char* file;
    const char* text;
    const char* warning;
  } cases[] = {
      {"a.geojson",
       R"({"type":"Feature","properties":{"name":"Strich"},)"
       R"("geometry":{"type":"Polygon","coordinates":[[[1,2],[3,4]]]}})",
       "poiconv: Warnung: Feature 1 (Strich, Zeile 1): Polygon ohne Fl\xC3\xA4" "che \xC3\xBC" "bersprungen\n"},
      {"a.kml",
       "<kml xmlns='http://www.opengis.net/kml/2.2'><Placemark><name>Strich</name><Polygon><outerBoundaryIs>"
       "<LinearRing><coordinates>1,2 3,4</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>",
       "poiconv: Warnung: Placemark 1 (Strich, Zeile 1): Polygon ohne Fl\xC3\xA4" "che \xC3\xBC" "bersprungen\n"},
  };
  // A TempDir for each case, so the KML case does not see the GeoJSON file.
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / c.file, c.text);
    // --areas would make a point of a real polygon. Here the ring of two corners must be refused
    // instead.
    const CliResult r = RunCliIn(dir, {"--areas", c.file, "out.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    // rfind with start position 0 only finds the text at position 0, so this checks that stderr
    // begins with the warning.
    EXPECT_EQ(r.err.rfind(c.warning, 0), 0u) << r.err;
    // Empty output, though the run succeeds: the one area was skipped.
    EXPECT_EQ(ReadFile(dir / "out.csv"), "") << c.file;
  }
}

}  // namespace
}  // namespace poi
