// Files known by their content, packed or not: each format's look at the
// first bytes, the rules by which content and name choose the format, the
// packed forms read and written, and one answer for each kind of bad input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_in_process.h"
#include "formats/format_table.h"
#include "poiconv_runner.h"
#include "test_util.h"

namespace poi {
namespace {

using test::CliResult;
using test::Golden;
using test::ReadFile;
using test::RunCliIn;
using test::TempDir;
using test::WriteFile;

// Turns a null result into "(none)" so that a case expecting no format compares as a string like
// any other key, and a failure prints a readable key.
std::string KeyOf(const FileFormat* f) { return f ? std::string(f->key) : "(none)"; }

// A GPX 1.1 document with one waypoint, Dom at lat 50.94 and lon 6.95. Written as CSV it becomes
// "Dom,,6.95000,50.94000,,,,\r\n": longitude comes before latitude, with five decimals.
const std::string kGpx =
    "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
    "<wpt lat=\"50.94\" lon=\"6.95\"><name>Dom</name></wpt></gpx>\n";

// UTF-16 little endian with its mark, of an ASCII text.
std::string Utf16Le(std::string_view ascii) {
  // FF FE is the byte order mark of UTF-16 little endian.
  std::string bytes = "\xFF\xFE";
  // Each character is followed by a zero byte, so 'N' becomes 'N','\0'. For characters below 0x80
  // this is the character's UTF-16 code unit in little-endian order.
  for (const char c : ascii) bytes.append({c, '\0'});
  return bytes;
}

// Runs FormatOfContent over a table of leading bytes. Each case's edge text names the rule it
// exercises and is printed when that case fails.
TEST(Identify, EachFormatKnowsItsFirstBytes) {
  // head is a std::string, not a const char*, because some heads hold zero bytes. The PBF head is
  // built with an explicit length of 17 so that its leading zeros are kept; a C string would end
  // at the first one.
  struct Case {
    std::string head;
    const char* key;
    const char* edge;
  } cases[] = {
      {kGpx, "gpx", "GPX"},
      {"\xEF\xBB\xBF\n\n<?xml version='1.0'?><!-- von Hand --><!DOCTYPE gpx [<!ELEMENT gpx ANY>]>\n<gpx/>", "gpx",
       "byte order mark, blank lines, declaration, comment and DOCTYPE before the root"},
      {"<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document/></kml>", "kml", "KML"},
      {"<kml:kml xmlns:kml=\"http://www.opengis.net/kml/2.2\"/>", "kml", "KML with a prefix"},
      {"<?xml version='1.0'?><osm version=\"0.6\"></osm>", "osm", "OSM XML"},
      {std::string("\0\0\0\x0E\x0A\x09OSMHeader\x18\x7E", 17), "osm", "the PBF header block"},
      {"{\"type\": \"FeatureCollection\", \"features\": []}", "geojson", "a FeatureCollection"},
      {"{\"features\": [{\"type\": \"Feature\", \"properties\": {\"type\": \"x\"}}],\n \"type\": \"FeatureCollection\"}",
       "geojson", "the type named after everything else, nested types not taken for it"},
      {"{\"type\": \"Feature\", \"geometry\": {\"type\": \"Point\", \"coordinates\": [1, 2]}}", "geojson",
       "a bare Feature"},
      {"\xEF\xBB\xBF {\"coordinates\": [1, 2], \"type\": \"Point\"}", "geojson", "a bare Point"},
      {"\x1E{\"type\": \"Feature\"}\n\x1E{\"type\": \"Feature\"}\n", "geojsonseq", "a sequence with RS"},
      {"{\"type\":\"Feature\",\"geometry\":null}\n{\"type\":\"Feature\",\"geometry\":null}\n", "geojsonseq",
       "one object per line"},
      {"Name;Bemerkung;L\xC3\xA4ngengrad;Breitengrad\r\nDom;;6,9;50,9\r\n", "table", "a header row of known names"},
      {"\r\nname,lat,lon\r\nDom,50.9,6.9\r\n", "table", "blank lines before the header row"},
      {"Name;Stra\xDF" "e;PLZ;Ort;Breite;L\xE4nge\r\nDom;Domkloster;50667;K\xF6ln;50,9;6,9\r\n", "table",
       "a header row in Windows-1252"},
      {"Name,Stra\xC3\x9F" "e,lat,long,link\r\nDom,Domkloster,50.9,6.9,https://example.org\r\n", "table",
       "lat and long"},
      {"Standort;L\xE4ngengrad [DG];Breitengrad [DG]\r\nRathaus;13,4;52,5\r\n", "table", "units in brackets"},
      {"title,geo_Latitude,geo_Longitude\r\nB\xC3\xBC" "cherei,48.8,9.2\r\n", "table", "a group before the names"},
      {"Register\r\nStand: 01.03.2024;;\r\n\r\n;;Ladepunkt 1\r\nBetreiber;Breitengrad;L\xE4ngengrad\r\nA;50,1;8,6\r\n",
       "table", "notes and a grouping row before the header row"},
      {Utf16Le("Name\tLat\tLon\r\nDom\t50,9\t6,9\r\n"), "table", "UTF-16 with its mark"},
      {"Name,Stra\xC3\x9F" "e,link\r\nDom,Domkloster,https://example.org\r\n", "table",
       "a header without position columns, which the table's reader names"},
      {"Dom,Kathedrale,6.95803,50.94133,50667,K\xF6ln,Domkloster,4\r\n", "csv", "the classic CSV"},
      {"\"Wolf, Pension\",Zimmer,6.9,50.9,50667,K\xF6ln,Weg,1\r\n", "csv", "a quoted name with a comma"},
      {";Kommentar\r\n6.95803  , 50.94133  , \"Dom;Kathedrale\"\r\n", "asc", "ASC after a comment"},
      {Golden("pois.dat"), "dat", "DAT"},
      {"hello world\n", "(none)", "plain text"},
      {"{\"name\": \"Dom\"}", "(none)", "JSON that is no GeoJSON"},
      {"<html><body/></html>", "(none)", "XML of another kind"},
  };
  // A case with key "(none)" expects that no format claims the content.
  for (const Case& c : cases) EXPECT_EQ(KeyOf(FormatOfContent(c.head)), c.key) << c.edge;
}

// A classic CSV stays one: a record is never taken for notes above a
// header, and only a first line of names without data is a header.
TEST(Identify, AClassicCsvStaysClassic) {
  // The cases mark the limits of the classic CSV rule. A record in the first line keeps the file
  // csv even when a line of names follows. A record whose coordinate fields hold text such as
  // "abc" is claimed by no format.
  struct Case {
    std::string head;
    const char* key;
    const char* edge;
  } cases[] = {
      {"Dom,Kathedrale,6.95803,50.94133,50667,K\xF6ln,Domkloster,4\r\nName,lat,lon\r\n", "csv",
       "a record before a line of names"},
      {"Dom,,abc,def,,,,\r\n", "(none)", "a record with empty fields"},
      {"Dom,Kathedrale,abc,def,50667,K\xF6ln,Domkloster,4\r\n", "(none)", "a record with a post code"},
  };
  // FormatOfContent is given only the head string, so these cases depend on content alone and on
  // no file name.
  for (const Case& c : cases) EXPECT_EQ(KeyOf(FormatOfContent(c.head)), c.key) << c.edge;
}

// A fixture whose TempDir is fresh for each test. Relative names passed to Run, such as "out.csv",
// resolve inside that directory, which is what WriteFile(dir / name) and ReadFile(dir / name) rely
// on.
class Files : public ::testing::Test {
 protected:
  // Runs the command line in-process, so the result carries the exit status and everything written
  // to standard error.
  CliResult Run(const std::vector<std::string>& args) { return RunCliIn(dir, args); }
  TempDir dir;
};

TEST_F(Files, ContentDecidesWhereTheNameIsSilentOrPlainlyWrong) {
  // The name says CSV, but the semicolon header with Lon and Lat columns makes the content a
  // table. Its decimal commas, "6,95", must still come out as 6.95000.
  WriteFile(dir / "table.csv", "Name;Lon;Lat\r\nDom;6,95;50,94\r\n");
  // The name says KML, but the content is GPX.
  WriteFile(dir / "wrong.kml", kGpx);
  // The name says DAT, but the content is a classic CSV record with empty fields.
  WriteFile(dir / "x.dat", "Dom,,6.95,50.94,,,,\r\n");
  // With no extension there is no name to contradict, so content decides without a note.
  WriteFile(dir / "noending", kGpx);
  struct Case {
    std::vector<std::string> args;
    // A note is compared exactly, so an empty string means standard error must stay empty.
    std::string note;  // "" for none
  } cases[] = {
      {{"--strict", "wrong.kml", "out.csv"}, "poiconv: Hinweis: wrong.kml enthält GPX; gelesen als GPX\n"},
      {{"x.dat", "out.csv"}, "poiconv: Hinweis: x.dat enthält CSV; gelesen als CSV\n"},
      {{"table.csv", "out.csv"}, "poiconv: Hinweis: table.csv enthält Tabelle; gelesen als Tabelle\n"},
      {{"noending", "out.csv"}, ""},
      {{"--from", "gpx", "wrong.kml", "out.csv"}, ""},
  };
  // Every case writes the same out.csv and must produce the same single record, whatever format
  // its input was read as.
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    // The --strict case must also exit 0: the note about content overriding the name is a Hinweis,
    // not a Warnung, so --strict does not end the run.
    EXPECT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
    EXPECT_EQ(r.err, c.note) << c.args[0];
    EXPECT_EQ(ReadFile(dir / "out.csv"), "Dom,,6.95000,50.94000,,,,\r\n") << c.args[0];
  }
}

// Tables of open data, as poiconv reads them: the note for the format and
// for the notes above the header, which are no warning; the error for a
// header without position columns, and for --columns.
TEST_F(Files, TablesOfOpenData) {
  // POI_TEST_DATA is the directory of the test fixtures, given to the build as a string literal.
  const std::string tables = std::string(POI_TEST_DATA) + "/tables/";
  // The fixtures are copied into the temporary directory so that the relative input and output
  // names of each case resolve there.
  for (const char* name : {"kopfzeile-cp1252.csv", "ladesaeulen-cp1252.csv", "ohne-position.csv"}) {
    test::fs::copy_file(tables + name, dir.path() / name);
  }
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    // A failing case expects "", so it asserts that no records reach out.csv.
    const char* out;  // out.csv; nullptr: not compared
  } cases[] = {
      {{"--to", "csv", "kopfzeile-cp1252.csv", "out.csv"}, 0,
       "poiconv: Hinweis: kopfzeile-cp1252.csv enthält Tabelle; gelesen als Tabelle\n",
       "K\xF6lner Dom,,6.95803,50.94133,50667,K\xF6ln,Domkloster,\r\n"},
      {{"--strict", "--to", "table", "ladesaeulen-cp1252.csv", "out.csv"}, 0,
       "poiconv: Hinweis: ladesaeulen-cp1252.csv enthält Tabelle; gelesen als Tabelle\n"
       "poiconv: Hinweis: ladesaeulen-cp1252.csv: 11 Zeilen vor der Kopfzeile übersprungen\n",
       nullptr},
      {{"--to", "csv", "ohne-position.csv", "out.csv"}, 1,
       "poiconv: Hinweis: ohne-position.csv enthält Tabelle; gelesen als Tabelle\n"
       "poiconv: Keine Spalten für die Position gefunden (Spalten: Name, Straße, link, XWGS84, YWGS84); "
       "--columns lon=SPALTE,lat=SPALTE nennt sie\n",
       ""},
      {{"--columns", "lon=XWGS84,lat=YWGS84", "--to", "csv", "ohne-position.csv", "out.csv"}, 0,
       "poiconv: Hinweis: ohne-position.csv enthält Tabelle; gelesen als Tabelle\n"
       "poiconv: Warnung: CSV nimmt keine Eigenschaften auf; ausgelassen: link (1)\n",
       "Familie Adler,,6.94811,50.93682,,,Lindenstra\xDF" "e 12,\r\n"},
      {{"--columns", "lon=XWGS84,lat=Hochwert", "--to", "csv", "ohne-position.csv", "out.csv"}, 1,
       "poiconv: Hinweis: ohne-position.csv enthält Tabelle; gelesen als Tabelle\n"
       "poiconv: --columns: Die Kopfzeile hat keine Spalte 'Hochwert' (Spalten: Name, Straße, link, XWGS84, "
       "YWGS84)\n",
       ""},
      {{"--columns", "lon=XWGS84,breite=YWGS84", "--to", "csv", "ohne-position.csv", "out.csv"}, 2,
       "poiconv: --columns: unbekanntes Feld 'breite' (erlaubt: name, remark, street, housenumber, postcode, "
       "city, lon, lat)\nHilfe: poiconv --help\n",
       ""},
  };
  // The exit statuses seen here are 0 for success, 1 for a fault in the data or in a column name,
  // and 2 for a misused option, which also adds the help hint.
  for (const Case& c : cases) {
    // Removing the previous output first means the compared out.csv can only come from this case's
    // run.
    test::fs::remove(dir.path() / "out.csv");
    const CliResult r = Run(c.args);
    // In every case the input is the second-last argument and the output is the last one, so the
    // file name labels each failure.
    const std::string& file = c.args[c.args.size() - 2];
    EXPECT_EQ(r.status, c.status) << file;
    EXPECT_EQ(r.err, c.err) << file;
    // Status 2 cases stop before any input is read, so their output is not compared.
    if (c.out != nullptr && c.status != 2) {
      EXPECT_EQ(ReadFile(dir / "out.csv"), c.out) << file;
    }
  }
  // The notes are skipped, not read as rows: the table has the header and
  // the register's two records.
  Run({"--to", "table", "ladesaeulen-cp1252.csv", "out.csv"});
  // Without --strict the skipped notes are only notes. The table written is a header line plus the
  // register's two records.
  const std::string table = ReadFile(dir / "out.csv");
  // Three '\n' are expected: one for the header row and one for each of the two records.
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3) << table;
}

TEST_F(Files, StandardInputIsIdentifiedToo) {
  // "-" as input and output makes poiconv read kGpx from standard input and write to standard
  // output. The format can only come from content, since stdin has no name.
  const test::Result r = test::RunPoiconv(dir, {"--to", "csv", "-", "-"}, kGpx);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Dom,,6.95000,50.94000,,,,\r\n");
}

// Each bad input gets exactly one line on standard error and exit status 1, with no summary.
TEST_F(Files, OneAnswerForEachBadInput) {
  WriteFile(dir / "junk", "hello world\n");
  // A directory given as input is named as such, instead of failing the format check.
  test::fs::create_directory(dir / "ordner");
  struct Case {
    std::vector<std::string> args;
    int status;
    // For the junk file the message lists the formats in the order they are tried: dat, csv, asc,
    // gpx, kml, geojson, geojsonseq, osm, table. The table is tried last.
    std::string err;
  } cases[] = {
      {{"junk", "out.csv"}, 1,
       "poiconv: Das Format der Eingabe ist nicht zu erkennen (geprüft: dat, csv, asc, gpx, kml, geojson, "
       "geojsonseq, osm, table)\n"},
      {{"ordner", "out.csv"}, 1, "poiconv: ordner ist ein Ordner\n"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
}

// Each extension, and a name without one, must treat zero bytes as a document with no POIs, not as
// a format error.
TEST_F(Files, AnEmptyFileOfAnyFormatHoldsNoPoi) {
  for (const char* name : {"leer.gpx", "leer.kml", "leer.geojson", "leer.geojsons", "leer.osm", "leer.osm.pbf",
                           "leer.csv", "leer.dat", "leer.asc", "leer"}) {
    WriteFile(dir / name, "");
    // --progress adds the summary line. The empty-file warning is counted in it as "1 Warnung"
    // while the status stays 0.
    CliResult r = Run({"--progress", name, "out.csv"});
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(r.err, "poiconv: Warnung: " + std::string(name) +
                         " enthält keine POIs\npoiconv: 0 Datensätze gelesen, 0 gefiltert, 0 geschrieben, 1 Warnung\n")
        << name;
    // Under --strict the same warning ends the run with status 1. The "Warnung:" prefix and the
    // summary are dropped.
    r = Run({"--strict", name, "out.csv"});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, "poiconv: " + std::string(name) + " enthält keine POIs\n") << name;
  }
}

// Where the name says KML or GPX and the content is of no known format, the
// reader refuses it on its root element, or says what it looks like, rather
// than reading nothing.
TEST_F(Files, ContentOfNoKnownFormatIsRefusedByTheReaderThatItsNameChooses) {
  // Beyond the input's buffer, where the reader looks first.
  const std::string longComment = "<!-- " + std::string(300000, 'x') + " -->\n";
  struct Case {
    const char* name;
    std::string content;
    std::string err;
  } cases[] = {
      {"seite.kml", "<!DOCTYPE html>\n<html><head><title>Karte</title></head><body></body></html>\n",
       "seite.kml ist kein KML: das Wurzelelement ist <html> (HTML)"},
      {"seite.gpx", "<!doctype html>\n<html lang=\"de\"><meta charset=\"utf-8\"><p>Karte</html>\n",
       "seite.gpx ist kein GPX: das Wurzelelement ist <html> (HTML)"},
      {"foo.gpx", "<foo/>\n", "foo.gpx ist kein GPX: das Wurzelelement ist <foo>"},
      {"ns.kml", "<?xml version=\"1.0\"?>\n<x:karte xmlns:x=\"urn:x\"/>\n",
       "ns.kml ist kein KML: das Wurzelelement ist <x:karte>"},
      {"json.kml", "\xEF\xBB\xBF\n{\"name\": \"Dom\"}\n", "json.kml ist kein KML: sieht aus wie JSON"},
      {"liste.gpx", "Dom;6,95;50,94\n", "liste.gpx ist kein GPX: sieht aus wie Text"},
      {"bild.kml", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "bild.kml ist kein KML: sieht aus wie Binärdaten"},
      // A root beyond the first bytes, and a root whose namespace tells it
      // from KML's own, are refused as the parser meets them, named as its
      // other faults are.
      {"spaet.gpx", "<?xml version=\"1.0\"?>\n" + longComment + "<html/>\n",
       "Datensatz 1, Zeile 3: spaet.gpx ist kein GPX: das Wurzelelement ist <html> (HTML)"},
      {"ordner.kml", "<Folder><Placemark><Point><coordinates>6.9,50.9</coordinates></Point></Placemark></Folder>\n",
       "Datensatz 1, Zeile 1: ordner.kml ist kein KML: das Wurzelelement ist <Folder> ohne den Namensraum von KML"},
  };
  // Every case must fail with status 1 and exactly one line, prefixed "poiconv: ", rather than
  // succeed with nothing read.
  for (const Case& c : cases) {
    WriteFile(dir / c.name, c.content);
    const CliResult r = Run({c.name, "out.csv"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, "poiconv: " + c.err + "\n") << c.name;
  }
  // The format given with --from holds the same way, also for stdin.
  const test::Result r = test::RunPoiconv(dir, {"--from", "kml", "--to", "csv", "-", "-"}, kGpx);
  // Standard input is named "stdin" in the message, and --from kml wins over content that is
  // plainly GPX.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: stdin ist kein KML: das Wurzelelement ist <gpx> (GPX)\n");
}

// What each reader takes as its document's root: GPX 1.0 and 1.1, also
// without a namespace; KML's <kml> in any namespace, and a <Document> or
// <Folder> without it in one of KML's.
TEST_F(Files, EachRootThatTheReadersTake) {
  // A waypoint without a GPX prefix, reused in the GPX roots that declare a default namespace or
  // none.
  const std::string wpt = "<wpt lat=\"50.94\" lon=\"6.95\"><name>Dom</name></wpt>";
  // One placemark, reused in each KML case, so every root must yield the same record.
  const std::string placemark = "<Placemark><name>Dom</name><Point><coordinates>6.95,50.94</coordinates></Point>"
                                "</Placemark>";
  // Each pair holds a file name whose extension chooses the reader, and a root that reader must
  // accept.
  const std::pair<const char*, std::string> cases[] = {
      {"a.gpx", "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">" + wpt + "</gpx>"},
      {"b.gpx", "<gpx version=\"1.1\">" + wpt + "</gpx>"},
      {"c.gpx", "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:wpt lat=\"50.94\" lon=\"6.95\">"
                "<g:name>Dom</g:name></g:wpt></g:gpx>"},
      {"a.kml", "<kml xmlns=\"http://earth.google.com/kml/2.1\">" + placemark + "</kml>"},
      {"b.kml", "<kml>" + placemark + "</kml>"},
      {"c.kml", "<Document xmlns=\"http://www.opengis.net/kml/2.2\">" + placemark + "</Document>"},
      {"d.kml", "<k:Folder xmlns:k=\"http://earth.google.com/kml/2.0\" xmlns=\"http://earth.google.com/kml/2.0\">" +
                    placemark + "</k:Folder>"},
  };
  // Each case overwrites out.csv and must give the very record that kGpx gives.
  for (const auto& [name, content] : cases) {
    WriteFile(dir / name, content);
    const CliResult r = Run({name, "out.csv"});
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(ReadFile(dir / "out.csv"), "Dom,,6.95000,50.94000,,,,\r\n") << name;
  }
}

// A document without a single POI is said as an empty file is; the routes
// and tracks that --gpx-points would take are counted and named with it.
// The files are GPSBabel's (gpx/make_fixtures.sh).
TEST_F(Files, ADocumentWithoutPoisIsSaidAsAnEmptyFileIs) {
  const std::string data = std::string(POI_TEST_DATA);
  struct Case {
    std::string path;
    std::vector<std::string> options;
    // One warning per line, each ending in '\n'; the loop below adds the prefix to each.
    std::string warnings;  // each after "poiconv: Warnung: "
    std::string summary;
  } cases[] = {
      {data + "/gpx/gpsbabel-empty.gpx", {}, "gpsbabel-empty.gpx enthält keine POIs\n",
       "0 Datensätze gelesen, 0 gefiltert, 0 geschrieben, 1 Warnung"},
      {data + "/kml/gpsbabel-empty.kml", {}, "gpsbabel-empty.kml enthält keine POIs\n",
       "0 Datensätze gelesen, 0 gefiltert, 0 geschrieben, 1 Warnung"},
      {data + "/gpx/gpsbabel-routes.gpx", {},
       "gpsbabel-routes.gpx: 1 Route, 3 Routenpunkte, 1 Track, 2 Trackpunkte übersprungen, "
       "--gpx-points wpt,rtept,trkpt nimmt sie\ngpsbabel-routes.gpx enthält keine POIs\n",
       "0 Datensätze gelesen, 0 gefiltert, 0 geschrieben, 7 übersprungen, 2 Warnungen"},
      {data + "/gpx/gpsbabel-routes.gpx", {"--gpx-points", "rtept"},
       "gpsbabel-routes.gpx: 1 Track, 2 Trackpunkte übersprungen, --gpx-points wpt,rtept,trkpt nimmt sie\n",
       "3 Datensätze gelesen, 0 gefiltert, 3 geschrieben, 3 übersprungen, 1 Warnung"},
  };
  // The summary counts add up from the parts. In the routes file the skipped total 7 is 1 route, 3
  // route points, 1 track and 2 track points. With --gpx-points rtept the 3 route points are read
  // and written, leaving 1 track and 2 track points, 3 in all, skipped.
  for (const Case& c : cases) {
    // The copied file keeps only the part after the last '/', so the messages name it without the
    // data path.
    const std::string name = c.path.substr(c.path.rfind('/') + 1);
    // overwrite_existing is needed because the routes file is copied twice, once for each of its
    // cases.
    test::fs::copy_file(c.path, dir / name, test::fs::copy_options::overwrite_existing);
    std::vector<std::string> args = c.options;
    // The options go first and the files last, as each case's options precede them.
    args.insert(args.end(), {"--progress", name, "out.csv"});
    CliResult r = Run(args);
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    std::string expected;
    // Splits the warnings at each '\n' and prefixes every line. The routes case without options
    // thus expects two "poiconv: Warnung: " lines before the summary.
    for (std::size_t at = 0, end; (end = c.warnings.find('\n', at)) != std::string::npos; at = end + 1) {
      expected += "poiconv: Warnung: " + c.warnings.substr(at, end + 1 - at);
    }
    EXPECT_EQ(r.err, expected + "poiconv: " + c.summary + "\n") << name;
    // Under --strict the first warning ends the run.
    args.insert(args.begin(), "--strict");
    r = Run(args);
    EXPECT_EQ(r.status, 1) << name;
    // Only the first warning line is expected, unprefixed and with no summary after it.
    EXPECT_EQ(r.err, "poiconv: " + c.warnings.substr(0, c.warnings.find('\n') + 1)) << name;
  }
}

// ---- Packed files -----------------------------------------------------------

TEST_F(Files, PackedRoundTripsGiveBackEveryByte) {
  // The bytes as our DAT writer writes them (it writes an empty text as a
  // blank).
  WriteFile(dir / "awkward.dat", Golden("awkward.dat"));
  // Converting the golden file to in.dat first makes the baseline the writer's own output, so
  // every round trip is compared against bytes this writer produces.
  ASSERT_EQ(Run({"awkward.dat", "in.dat"}).status, 0);
  // The extension chooses both the format and the packing: gzip, bzip2, xz, or a KMZ archive.
  for (const char* packed : {"a.gpx.gz", "a.gpx.bz2", "a.geojson.gz", "a.geojson.bz2", "a.table.gz",
                             "a.table.bz2", "a.kmz", "a.kml.xz"}) {
    // The table cases name the format with --to and --from, and write full precision for the
    // byte-for-byte comparison.
    const bool table = std::string(packed).starts_with("a.table");
    std::vector<std::string> out = {"in.dat", packed};
    if (table) out.insert(out.begin(), {"--to", "table", "--precision", "full"});
    CliResult r = Run(out);
    ASSERT_EQ(r.status, 0) << packed << ": " << r.err;
    // The first two bytes must differ from those of a plain GPX document. This shows the file was
    // packed and not written as plain text under a packed name.
    EXPECT_NE(ReadFile(dir / packed).substr(0, 2), Golden("awkward~gpx.gpx").substr(0, 2)) << packed << " is packed";
    std::vector<std::string> back = {packed, "back.dat"};
    if (table) back.insert(back.begin(), {"--from", "table"});
    r = Run(back);
    ASSERT_EQ(r.status, 0) << packed << ": " << r.err;
    // Reading the packed file back to DAT must reproduce in.dat exactly, byte for byte.
    EXPECT_TRUE(test::SameBytes(ReadFile(dir / "in.dat"), ReadFile(dir / "back.dat"))) << packed;
  }
  WriteFile(dir / "in.csv", Golden("pois.csv"));
  // The CSV written directly serves as the reference for the CSV that goes through gzip and back.
  ASSERT_EQ(Run({"in.csv", "direct.csv"}).status, 0);
  ASSERT_EQ(Run({"in.csv", "out.csv.gz"}).status, 0);
  ASSERT_EQ(Run({"out.csv.gz", "back.csv"}).status, 0);
  EXPECT_TRUE(test::SameBytes(ReadFile(dir / "direct.csv"), ReadFile(dir / "back.csv")));
}

TEST_F(Files, AKmzHoldsDocKml) {
  WriteFile(dir / "in.dat", Golden("awkward.dat"));
  ASSERT_EQ(Run({"in.dat", "karte.kmz"}).status, 0);
  const std::string kmz = ReadFile(dir / "karte.kmz");
  // "PK\x03\x04" is the zip signature of a local file header, so the archive's first entry starts
  // at offset 0.
  EXPECT_EQ(kmz.substr(0, 4), std::string("PK\x03\x04", 4));
  // A zip local header has 30 fixed bytes before the entry's name, so the name doc.kml starts at
  // offset 30.
  EXPECT_EQ(kmz.substr(30, 7), "doc.kml") << "the entry's name follows the local header";
}

TEST_F(Files, PackedDataCutShortOrDamagedIsNamedAfterTheRecordsBeforeIt) {
  WriteFile(dir / "in.csv", Golden("pois.csv"));
  // The same cut is tried for each of the three compressors that poiconv reads.
  for (const char* packed : {"a.csv.gz", "a.csv.bz2", "a.csv.xz"}) {
    ASSERT_EQ(Run({"in.csv", packed}).status, 0) << packed;
    const std::string whole = ReadFile(dir / packed);
    // Keeping two thirds of the bytes, for example 600 of 900, ends the stream in the middle.
    WriteFile(dir / packed, whole.substr(0, whole.size() * 2 / 3));
    const CliResult r = Run({packed, "out.csv"});
    EXPECT_EQ(r.status, 1) << packed;
    const std::string name = std::string(packed).substr(std::string(packed).rfind('.') + 1);
    // The message must name the packed file, followed by ": ".
    EXPECT_NE(r.err.find(std::string(packed) + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("enden zu früh; die Datei ist abgeschnitten"), std::string::npos) << r.err;
    const std::string out = ReadFile(dir / "out.csv");
    // Whatever was written must be a prefix of the golden CSV: the records decoded before the cut
    // are written whole.
    EXPECT_EQ(out, Golden("pois.csv").substr(0, out.size())) << packed << ": the records before it";
  }
  // The gzip header is well formed, so the fault is met in the compressed data. That is what the
  // message in parentheses, passed on from the decompressor, reports.
  WriteFile(dir / "bad.csv.gz", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03garbage", 18));
  const CliResult r = Run({"bad.csv.gz", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: bad.csv.gz: Die gzip-Daten sind beschädigt (invalid block type)\n");
}

TEST_F(Files, AKmzWhoseEntryCannotBeReadIsNamedAndLeavesNothingOpen) {
  // An entry packed by a method that no reader knows, in the local header
  // and in the directory: the archive opens, the entry does not.
  WriteFile(dir / "in.csv", Golden("pois.csv"));
  ASSERT_EQ(Run({"in.csv", "karte.kmz"}).status, 0);
  std::string kmz = ReadFile(dir / "karte.kmz");
  // "PK\x01\x02" marks the central directory entry for doc.kml, which repeats the packing method
  // of the local header.
  const std::size_t directory = kmz.find(std::string("PK\x01\x02", 4));
  ASSERT_NE(directory, std::string::npos);
  // The method field is at offset 8 of the local header and at offset 10 of the directory entry.
  // Both are changed so that the two agree: the archive opens, but the entry cannot be unpacked.
  kmz[8] = kmz[directory + 10] = 99;
  WriteFile(dir / "karte.kmz", kmz);
  // Descriptors are counted before the run, so the comparison afterwards shows that the failed
  // entry leaves no file open.
  const std::size_t open = test::OpenDescriptorCount();
  const CliResult r = Run({"karte.kmz", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: karte.kmz: Die zip-Daten sind beschädigt (Eintrag nicht lesbar)\n");
  EXPECT_EQ(test::OpenDescriptorCount(), open);
}

}  // namespace
}  // namespace poi
