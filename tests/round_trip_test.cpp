// Nothing lost between the formats that can hold it: features with their
// properties, in Unicode, through each format and back; and DAT's every
// byte through each format that holds all of its fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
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

std::string Fixture(const char* name) { return ReadFile(std::string(POI_TEST_DATA) + "/" + name); }

// What --show shows of each record: its fields in order, and its properties
// as a sorted list (a format may give them back in another order), without
// the lines that `skip` names.
std::vector<std::string> Shown(const TempDir& dir, const std::string& file, std::vector<std::string> skip = {}) {
  const CliResult r = RunCliIn(dir, {"--show", file});
  EXPECT_EQ(r.status, 0) << file << ": " << r.err;
  std::vector<std::string> records;
  std::istringstream lines(r.out);
  std::string line, fields;
  std::vector<std::string> properties;
  auto finish = [&] {
    if (fields.empty() && properties.empty()) return;
    std::sort(properties.begin(), properties.end());
    for (const std::string& p : properties) fields += p + "\n";
    records.push_back(fields);
    fields.clear();
    properties.clear();
  };
  bool inProperties = false;
  while (std::getline(lines, line)) {
    if (line.rfind("Datensatz ", 0) == 0) {
      finish();
      inProperties = false;
      continue;
    }
    if (line.rfind("  Eigenschaften:", 0) == 0) inProperties = true;
    if (std::any_of(skip.begin(), skip.end(), [&](const std::string& s) { return line.find(s) != std::string::npos; })) {
      continue;
    }
    if (line.empty()) continue;
    if (inProperties) {
      properties.push_back(line.substr(16));
    } else {
      fields += line + "\n";
    }
  }
  finish();
  return records;
}

TEST(RoundTrip, GeoJsonThroughEachFormatGivesTheSameFeaturesAndProperties) {
  TempDir dir;
  WriteFile(dir / "in.geojson", Fixture("roundtrip/properties.geojson"));
  const std::vector<std::string> original = Shown(dir, "in.geojson");
  ASSERT_EQ(original.size(), 3u);
  ASSERT_NE(original[0].find("name:zh"), std::string::npos) << "properties are shown";
  for (const char* through : {"mid.gpx", "mid.kml", "mid.table", "mid.geojsons", "mid.gpx.gz", "mid.kmz"}) {
    std::vector<std::string> there = {"in.geojson", through};
    std::vector<std::string> back = {through, "back.geojson"};
    if (std::string(through) == "mid.table") {
      there.insert(there.begin(), {"--to", "table"});
      back.insert(back.begin(), {"--from", "table"});
    }
    CliResult r = RunCliIn(dir, there);
    ASSERT_EQ(r.status, 0) << through << ": " << r.err;
    r = RunCliIn(dir, back);
    ASSERT_EQ(r.status, 0) << through << ": " << r.err;
    EXPECT_EQ(Shown(dir, "back.geojson"), original) << through;
  }
}

TEST(RoundTrip, OsmThroughGeoJsonGivesBackTheTags) {
  TempDir dir;
  WriteFile(dir / "in.osm", Fixture("roundtrip/tags.osm"));
  ASSERT_EQ(RunCliIn(dir, {"in.osm", "mid.geojson"}).status, 0);
  const CliResult r = RunCliIn(dir, {"mid.geojson", "back.osm"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Our nodes are numbered anew: the ids differ, and @id is not written.
  const std::vector<std::string> original = Shown(dir, "in.osm", {"@id = "});
  ASSERT_FALSE(original.empty());
  EXPECT_EQ(Shown(dir, "back.osm", {"@id = "}), original);
}

TEST(RoundTrip, DatThroughEveryFormatThatHoldsItsFieldsGivesTheSameBytes) {
  TempDir dir;
  WriteFile(dir / "awkward.dat", test::Golden("awkward.dat"));
  // The bytes as our writer writes them (an empty text as a blank).
  ASSERT_EQ(RunCliIn(dir, {"awkward.dat", "in.dat"}).status, 0);
  // OSM holds every field too, but not the 5000-byte texts of these
  // records; its own tests take DAT through it.
  for (const char* through : {"mid.gpx", "mid.kml", "mid.geojson", "mid.geojsons", "mid.table", "mid.kmz",
                              "mid.geojson.bz2"}) {
    std::vector<std::string> there = {"in.dat", through};
    std::vector<std::string> back = {through, "back.dat"};
    if (std::string(through) == "mid.table") {
      there.insert(there.begin(), {"--to", "table", "--precision", "full"});
      back.insert(back.begin(), {"--from", "table"});
    }
    CliResult r = RunCliIn(dir, there);
    ASSERT_EQ(r.status, 0) << through << ": " << r.err;
    r = RunCliIn(dir, back);
    ASSERT_EQ(r.status, 0) << through << ": " << r.err;
    EXPECT_TRUE(test::SameBytes(ReadFile(dir / "in.dat"), ReadFile(dir / "back.dat"))) << through;
  }
}

}  // namespace
}  // namespace poi
