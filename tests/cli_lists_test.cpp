// Lists on poiconv's command line: several inputs into one output, the
// filters by place and by property, duplicates, sorting, and the file of
// what was dropped. The fixtures in tests/lists are eight POIs round Köln
// and beyond, a few near-duplicates, and one area with a hole as GeoJSON,
// KML and .poly. Each record carries its number in the property "lfd", so
// that an output's order reads as "5,8,1".

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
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
namespace fs = std::filesystem;

std::string Fixture(const std::string& name) { return ReadFile(std::string(POI_TEST_DATA) + "/lists/" + name); }

// The numbers of the records in a GeoJSON output, in their order.
std::string Order(const std::string& geojson) {
  static const std::regex kNr("\"lfd\"\\s*:\\s*\"(\\d+)\"");
  std::string order;
  for (auto it = std::sregex_iterator(geojson.begin(), geojson.end(), kNr); it != std::sregex_iterator(); ++it) {
    if (!order.empty()) order += ',';
    order += (*it)[1].str();
  }
  return order;
}

// Points the system's temporary folder elsewhere while it lives.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& folder) {
    if (const char* old = std::getenv(kName)) old_ = old;
    Set(test::Utf8Of(folder));
  }
  ~ScratchFolder() { Set(old_); }

 private:
#ifdef _WIN32
  static constexpr const char* kName = "TMP";
  static void Set(const std::string& value) { ::_putenv_s(kName, value.c_str()); }
#else
  static constexpr const char* kName = "TMPDIR";
  static void Set(const std::string& value) {
    if (value.empty()) {
      ::unsetenv(kName);
    } else {
      ::setenv(kName, value.c_str(), 1);
    }
  }
#endif
  std::string old_;
};

class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"pois.geojson", "dup.geojson", "area.geojson", "area.kml", "area.poly"}) {
      WriteFile(dir / name, Fixture(name));
    }
    // Two POIs of another format, with the same numbering.
    WriteFile(dir / "b.gpx",
              "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
              "<wpt lat=\"50.0\" lon=\"8.0\"><name>Nord</name></wpt>\n"
              "<wpt lat=\"49.0\" lon=\"8.0\"><name>Aral S\xC3\xBC" "d</name></wpt>\n</gpx>\n");
    WriteFile(dir / "a.csv",
              "Eins,,6.50000,50.50000,,,,\r\nZwei,,6.60000,50.60000,,,,\r\nDrei,,6.70000,50.70000,,,,\r\n"
              "Vier,,6.80000,50.80000,,,,\r\n");
  }
  // The order of the records that poiconv writes with these options.
  std::string Run(std::vector<std::string> args, const std::string& input = "pois.geojson") {
    args.insert(args.begin(), input);
    args.push_back("out.geojson");
    const CliResult r = RunCliIn(dir, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return Order(ReadFile(dir / "out.geojson"));
  }
  TempDir dir;
};

TEST_F(Lists, CallsWithSeveralInputs) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"a.csv", "b.gpx", "-o", "out.gpx"}, 0, ""},
      {{"-o", "out.gpx", "a.csv", "b.gpx"}, 0, ""},
      {{"a.csv", "b.gpx", "--output=out.gpx"}, 0, ""},
      {{"a.csv", "-o", "out.gpx"}, 0, ""},
      // Two paths stay EINGABE AUSGABE.
      {{"a.csv", "out.gpx"}, 0, ""},
      // poiconv *.gpx must never overwrite the last file that matched.
      {{"a.csv", "b.gpx", "out.gpx"}, 2, "poiconv: mehrere EINGABEn brauchen -o AUSGABE\nHilfe: poiconv --help\n"},
      {{"-o", "out.gpx"}, 2, "poiconv: -o AUSGABE braucht mindestens eine EINGABE\nHilfe: poiconv --help\n"},
      {{"a.csv"}, 2, "poiconv: erwartet werden genau EINGABE und AUSGABE\nHilfe: poiconv --help\n"},
      {{"-", "-", "-o", "out.gpx"}, 2, "poiconv: '-' (stdin) kann nur eine EINGABE sein\nHilfe: poiconv --help\n"},
      {{"--show", "a.csv", "-o", "out.gpx"}, 2, "poiconv: --show erwartet genau eine EINGABE\nHilfe: poiconv --help\n"},
      // The output may be none of the inputs, nor the file of --dropped.
      {{"a.csv", "b.gpx", "-o", "b.gpx"}, 1, "poiconv: Eingabefile darf nicht gleich Ausgabefile sein\n"},
      {{"a.csv", "-o", "out.gpx", "--dropped", "a.csv"}, 1, "poiconv: Eingabefile darf nicht gleich Ausgabefile sein\n"},
      {{"a.csv", "-o", "out.gpx", "--dropped", "out.gpx"}, 1,
       "poiconv: Eingabefile darf nicht gleich Ausgabefile sein\n"},
      {{"a.csv", "-o", "out.gpx", "--dropped", "weg.dat"}, 2,
       "poiconv: --dropped braucht eine Datei eines Formats mit Eigenschaften (GPX, KML, GeoJSON, GeoJSON-Textfolge, "
       "OSM; .csv als table): 'weg.dat'\nHilfe: poiconv --help\n"},
  };
  for (const Case& c : cases) {
    const std::string gpx = ReadFile(dir / "b.gpx");
    const CliResult r = RunCliIn(dir, c.args);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args) << r.err;
    EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.args);
    EXPECT_EQ(ReadFile(dir / "b.gpx"), gpx) << "an input was overwritten";
  }
}

TEST_F(Lists, InputsComeInTheirOrderAndAreCountedEach) {
  CliResult r = RunCliIn(dir, {"--progress", "a.csv", "b.gpx", "a.csv", "-o", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "poiconv: 10 Datens\xC3\xA4tze gelesen (a.csv 4, b.gpx 2, a.csv 4), 0 gefiltert, 10 geschrieben\n");
  const std::string fourLines = ReadFile(dir / "a.csv");
  EXPECT_EQ(ReadFile(dir / "out.csv"), fourLines + "Nord,,8.00000,50.00000,,,,\r\nAral S\xFC" "d,,8.00000,49.00000,,,,\r\n" +
                                           fourLines);

  // "doppelt" only where --dedupe asks for duplicates.
  r = RunCliIn(dir, {"--progress", "--dedupe", "25", "a.csv", "b.gpx", "a.csv", "-o", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "poiconv: 10 Datens\xC3\xA4tze gelesen (a.csv 4, b.gpx 2, a.csv 4), 0 gefiltert, 4 doppelt, 6 geschrieben\n");
  EXPECT_EQ(ReadFile(dir / "out.csv"), fourLines + "Nord,,8.00000,50.00000,,,,\r\nAral S\xFC" "d,,8.00000,49.00000,,,,\r\n");
}

TEST_F(Lists, AnErrorNamesItsInputRecordAndLineAndKeepsWhatCameBefore) {
  WriteFile(dir / "bad.csv", "Eins,,7.5,50.5,,,,\nZwei,,sieben,50.6,,,,\nDrei,,7.7,50.7,,,,\n");
  CliResult r = RunCliIn(dir, {"a.csv", "bad.csv", "-o", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: bad.csv: Datensatz 2, Zeile 2: 'sieben' ist kein g\xC3\xBCltiger Gleitkommawert\n");
  EXPECT_EQ(ReadFile(dir / "out.csv"), ReadFile(dir / "a.csv") + "Eins,,7.50000,50.50000,,,,\r\n");

  // Sorted, the records read before the error are still written, in order.
  r = RunCliIn(dir, {"--sort", "lon", "bad.csv", "a.csv", "-o", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: bad.csv: Datensatz 2, Zeile 2: 'sieben' ist kein g\xC3\xBCltiger Gleitkommawert\n");
  EXPECT_EQ(ReadFile(dir / "out.csv"), "Eins,,7.50000,50.50000,,,,\r\n");
}

TEST_F(Lists, PlaceFilters) {
  struct Case {
    std::vector<std::string> args;
    const char* order;
  } cases[] = {
      {{"--bbox", "6,50,7.5,51.5"}, "1,2,3,4,8"},
      // Aachen lies on the west and the south edge: a border counts as inside.
      {{"--bbox", "6.0839,50.7753,7,51"}, "1,3,4"},
      // Positions are longitude first: the same box written the other way
      // round keeps nothing here.
      {{"--bbox", "50,6,51.5,7.5"}, ""},
      {{"--near", "6.96,50.94,1000"}, "1,4"},
      {{"--near", "6.96,50.94,200"}, "4"},
      {{"--near", "6.96,50.94,30000", "--bbox", "6.9,50,7.5,51"}, "1,2,4"},
      {{"--within", "area.geojson"}, "2,8"},
      {{"--within", "area.kml"}, "2,8"},
      {{"--within", "area.poly"}, "2,8"},
      {{"--region", "germany", "--near", "6.96,50.94,30000"}, "1,2,4"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.args), c.order) << testing::PrintToString(c.args);
}

TEST_F(Lists, PlaceFiltersTestDegreesOfAMercatorInput) {
  ASSERT_EQ(RunCliIn(dir, {"--output-coords", "mercator", "pois.geojson", "m.geojson"}).status, 0);
  CliResult r = RunCliIn(dir, {"--input-coords", "mercator", "--output-coords", "mercator", "--bbox", "6,50,7.5,51.5",
                               "--within", "area.poly", "m.geojson", "m2.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Order(ReadFile(dir / "m2.geojson")), "2,8");
  // The records pass unchanged: the metres are the input's.
  const std::string all = ReadFile(dir / "m.geojson");
  const std::string kept = ReadFile(dir / "m2.geojson");
  const std::size_t at = kept.find("\"coordinates\"");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(all.find(kept.substr(at, kept.find(']', at) - at)), std::string::npos);
}

TEST_F(Lists, WhereFilters) {
  struct Case {
    std::vector<std::string> args;
    const char* order;
  } cases[] = {
      {{"--where", "amenity=fuel"}, "1,2,5,8"},
      {{"--where", "amenity=fuel|charging_station"}, "1,2,3,5,8"},
      {{"--where", "name~^Aral"}, "1,5,8"},
      {{"--where", "opening_hours"}, "1"},
      {{"--where", "!disused"}, "1,2,3,5,6,7,8"},
      {{"--where", "amenity=fuel", "--where", "name~K\xC3\xB6ln|Bonn"}, "1,2"},
      // Fields answer under their keys, as properties do.
      {{"--where", "addr:city=K\xC3\xB6ln"}, "1,4"},
      {{"--bbox", "6,50,7.5,51.5", "--where", "amenity=fuel"}, "1,2,8"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.args), c.order) << testing::PrintToString(c.args);
}

TEST_F(Lists, WrongValuesAreWrongCalls) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--bbox", "6,50,7.5"},
           {"--bbox", "6;50;7;51"},
           {"--near", "6.9,50.9"},
           {"--near", "6.9,50.9,-1"},
           {"--where", "name~("},
           {"--where", ""},
           {"--dedupe", "viel"},
           {"--dedupe", "25,manche"},
           {"--sort", "name,"},
           {"--sort", "distance:6.9"},
           {"--memory", "viel"},
           {"--dropped", "weg.asc"},
       }) {
    args.insert(args.end(), {"pois.geojson", "out.geojson"});
    const CliResult r = RunCliIn(dir, args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args) << r.err;
    EXPECT_NE(r.err.find(args[0]), std::string::npos) << "the message names the option: " << r.err;
  }
  const CliResult r = RunCliIn(dir, {"--within", "fehlt.poly", "pois.geojson", "out.geojson"});
  EXPECT_EQ(r.status, 1) << "an unreadable file is a run error";
  EXPECT_NE(r.err.find("fehlt.poly"), std::string::npos) << r.err;
}

TEST_F(Lists, Duplicates) {
  struct Case {
    const char* distance;
    const char* order;
  } cases[] = {
      // Names compare without case, blanks and accents; ß is ss.
      {"25", "1,4,6,7"},
      // 3 lies 22 m from 1.
      {"0.02km", "1,3,4,6,7"},
      {"1", "1,2,3,4,5,6,7"},
      {"2km", "1,4,6"},
      {"25,alle", "1,4,7"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run({"--dedupe", c.distance}, "dup.geojson"), c.order) << c.distance;
}

TEST_F(Lists, Sorting) {
  struct Case {
    const char* keys;
    const char* order;
  } cases[] = {
      // German order: Ä as A, ß as ss, case ignored.
      {"name", "5,8,1,6,4,3,2,7"},
      {"city,name", "3,7,5,2,8,6,1,4"},
      {"lon", "7,3,8,4,1,2,6,5"},
      {"lat", "7,6,2,3,1,4,8,5"},
      {"distance:6.96,50.94", "4,1,2,8,3,6,5,7"},
      // Barcelona has no post code: an empty key sorts last.
      {"postcode", "5,8,1,4,3,2,6,7"},
      // A property's key; the four of "fuel" keep their order.
      {"amenity", "7,4,3,1,2,5,8,6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run({"--sort", c.keys}), c.order) << c.keys;
}

TEST_F(Lists, SortingSpillsToScratchFilesAndLeavesNoneBehind) {
  // 10^4 records in a table, names in a scrambled order.
  std::string table = "name;lon;lat;lfd\n";
  for (int i = 0; i < 10000; ++i) {
    const int k = (i * 7919) % 10000;
    table += "Ort " + std::to_string(k % 997) + " " + std::to_string(k) + ";" + std::to_string(6 + k * 1e-4) + ";50;" +
             std::to_string(i) + "\n";
  }
  WriteFile(dir / "many.csv", table);
  TempDir scratch;
  ScratchFolder useScratch(scratch.path());
  const std::size_t openBefore = test::OpenDescriptorCount();
  CliResult spilled = RunCliIn(dir, {"--from", "table", "--sort", "name", "--memory", "1MB", "many.csv", "spilled.geojson"});
  CliResult big = RunCliIn(dir, {"--from", "table", "--sort", "name", "many.csv", "big.geojson"});
  EXPECT_EQ(spilled.status, 0) << spilled.err;
  EXPECT_EQ(big.status, 0) << big.err;
  EXPECT_TRUE(test::SameBytes(ReadFile(dir / "big.geojson"), ReadFile(dir / "spilled.geojson")));
  const std::string order = Order(ReadFile(dir / "spilled.geojson"));
  EXPECT_EQ(std::count(order.begin(), order.end(), ',') + 1, 10000);

  // After an error in the input, and after one in the output.
  WriteFile(dir / "cut.csv", table + "Ort;sieben;50;x\n");
  CliResult cut = RunCliIn(dir, {"--from", "table", "--sort", "name", "--memory", "1MB", "cut.csv", "cut.geojson"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_TRUE(test::SameBytes(ReadFile(dir / "big.geojson"), ReadFile(dir / "cut.geojson")))
      << "the records before the error, sorted";
#ifndef _WIN32
  CliResult full = RunCliIn(dir, {"--from", "table", "--sort", "name", "--memory", "1MB", "--to", "geojson",
                                  "many.csv", "/dev/full"});
  EXPECT_EQ(full.status, 1);
#endif

  EXPECT_EQ(test::OpenDescriptorCount(), openBefore);
  EXPECT_TRUE(fs::is_empty(scratch.path())) << "a scratch file was left behind";
}

TEST_F(Lists, DroppedRecordsSayWhy) {
  CliResult r = RunCliIn(dir, {"--progress", "--near", "6.96,50.94,30000", "--where", "!disused", "--dedupe", "25,alle",
                               "--region", "germany", "--dropped", "weg.geojson", "pois.geojson", "pois.geojson",
                               "-o", "out.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "poiconv: 16 Datens\xC3\xA4tze gelesen (pois.geojson 8, pois.geojson 8), 12 gefiltert, 2 doppelt, 2 "
            "geschrieben\n");
  EXPECT_EQ(Order(ReadFile(dir / "out.geojson")), "1,2");
  const std::string dropped = ReadFile(dir / "weg.geojson");
  EXPECT_EQ(Order(dropped), "3,4,5,6,7,8,1,2,3,4,5,6,7,8");
  for (const char* reason : {"\"poi:grund\":\"--near\"", "\"poi:grund\":\"--where !disused\"",
                             "\"poi:grund\":\"--dedupe\"", "\"poi:grund\":\"--region germany\""}) {
    EXPECT_NE(dropped.find(reason), std::string::npos) << reason;
  }
}

}  // namespace
}  // namespace poi
