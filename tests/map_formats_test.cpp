// GPX, KML, GeoJSON and GeoJSON sequences written from records that are
// hard for every format, read back into the same DAT bytes, and compared
// with their expected files in golden/ (POI_UPDATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli_in_process.h"
#include "fake_host.h"
#include "test_util.h"

namespace poi {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using test::GoldenPath;

struct RoundTrip {
  const char* format;
  const char* ending;
  const char* input;  // in golden/
  CoordForm form;
};

void PrintTo(const RoundTrip& t, std::ostream* os) { *os << t.input << " through " << t.format; }

// One run with a fake window: both number forms the same, so nothing is
// projected.
void Convert(const std::string& in, const char* from, const std::string& out, const char* to, CoordForm form) {
  test::FakeHost host;
  host.settings.inputPath = in;
  host.settings.inputFormat = FormatNamed(from);
  host.settings.outputPath = out;
  host.settings.outputFormat = FormatNamed(to);
  host.settings.inputCoordForm = form;
  host.settings.outputCoordForm = form;
  host.run.Start();
  ASSERT_EQ(host.ended, 1) << in << " to " << to;
}

class MapFormats : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(MapFormats, DatThroughTheFormatGivesTheSameBytes) {
  const RoundTrip& t = GetParam();
  TempDir dir;
  const std::string written = dir / (std::string("out") + t.ending);
  Convert(GoldenPath(t.input), "dat", dir / "direct.dat", "dat", t.form);
  Convert(GoldenPath(t.input), "dat", written, t.format, t.form);
  Convert(written, t.format, dir / "back.dat", "dat", t.form);
  EXPECT_TRUE(test::SameBytes(ReadFile(dir / "direct.dat"), ReadFile(dir / "back.dat")));

  // The written file itself, so that a change of the format shows.
  const std::string golden = GoldenPath(std::string(t.input).substr(0, std::string(t.input).size() - 4) + "~" +
                                        t.format + t.ending);
  if (std::getenv("POI_UPDATE_GOLDEN")) {
    WriteFile(golden, ReadFile(written));
    GTEST_SKIP() << "rewrote " << golden;
  }
  EXPECT_TRUE(test::SameBytes(ReadFile(golden), ReadFile(written))) << golden;
}

INSTANTIATE_TEST_SUITE_P(
    Awkward, MapFormats,
    ::testing::Values(RoundTrip{"gpx", ".gpx", "awkward.dat", CoordForm::LongLat},
                      RoundTrip{"kml", ".kml", "awkward.dat", CoordForm::LongLat},
                      RoundTrip{"geojson", ".geojson", "awkward.dat", CoordForm::LongLat},
                      RoundTrip{"geojsonseq", ".geojsons", "awkward.dat", CoordForm::LongLat},
                      RoundTrip{"gpx", ".gpx", "awkward-mercator.dat", CoordForm::Mercator},
                      RoundTrip{"kml", ".kml", "awkward-mercator.dat", CoordForm::Mercator},
                      RoundTrip{"geojson", ".geojson", "awkward-mercator.dat", CoordForm::Mercator},
                      RoundTrip{"geojsonseq", ".geojsons", "awkward-mercator.dat", CoordForm::Mercator}),
    [](const auto& info) {
      return std::string(info.param.format) + (info.param.form == CoordForm::Mercator ? "_mercator" : "");
    });

// Positions that no geometry can hold: GeoJSON keeps them in our fields,
// GPX and KML refuse the record and name it.
TEST(MapFormats, PositionsOutsideTheEarth) {
  TempDir dir;
  WriteFile(dir / "in.csv", "A,a,7,50,,,,\r\nMetres,m,1111951.7,6439076.7,,,,\r\n");
  test::CliResult r = test::RunCliIn(dir, {"in.csv", "out.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile(dir / "out.geojson").find("\"geometry\":null,\"properties\":{\"name\":\"Metres\",\"description\":"
                                                "\"m\",\"poi:x\":\"1111951.7\",\"poi:y\":\"6439076.7\"}"),
            std::string::npos);
  r = test::RunCliIn(dir, {"out.geojson", "back.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "back.csv"), "A,a,7.00000,50.00000,,,,\r\nMetres,m,1111951.70000,6439076.70000,,,,\r\n");

  for (const char* out : {"out.gpx", "out.kml"}) {
    r = test::RunCliIn(dir, {"in.csv", out});
    EXPECT_EQ(r.status, 1) << out;
    const std::string format = std::string(out).substr(4) == "gpx" ? "GPX" : "KML";
    // The warning that every output gets, then the error of these formats.
    EXPECT_EQ(r.err, "poiconv: Warnung: Datensatz 2, Zeile 2: Länge/Breite 1111951.7/6439076.7 liegt nicht in "
                     "±180°/±90°. Ist die Eingabe in Mercator? Dann --input-coords mercator\n"
                     "poiconv: Datensatz 2, Zeile 2: Länge/Breite 1111951.7/6439076.7 liegt nicht in ±180°/±90° und "
                     "ist in " + format + " keine Position. Ist die Eingabe in Mercator? Dann --input-coords mercator\n");
    // The record before it, in a complete document.
    r = test::RunCliIn(dir, {out, "back.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "back.csv"), "A,a,7.00000,50.00000,,,,\r\n") << out;
  }
}

// A point moved in another tool no longer agrees with our metres: its new
// position counts.
TEST(MapFormats, MovedPointIsProjectedAgain) {
  TempDir dir;
  WriteFile(dir / "in.csv", "A,a,774538,6610924,,,,\r\n");
  test::CliResult r =
      test::RunCliIn(dir, {"--input-coords", "mercator", "--output-coords", "mercator", "in.csv", "out.geojson"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string json = ReadFile(dir / "out.geojson");
  const std::size_t at = json.find("[6.9655722735036765,");
  ASSERT_NE(at, std::string::npos) << json;
  WriteFile(dir / "same.geojson", json);
  json.replace(at, 20, "[7,");
  WriteFile(dir / "moved.geojson", json);
  for (auto [file, expected] : {std::pair{"same.geojson", "A,a,774538,6610924,,,,\r\n"},
                                std::pair{"moved.geojson", "A,a,778366,6610924,,,,\r\n"}}) {
    r = test::RunCliIn(dir, {"--input-coords", "mercator", "--output-coords", "mercator", file, "back.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(dir / "back.csv"), expected) << file;
  }
}

}  // namespace
}  // namespace poi
