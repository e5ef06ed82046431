// Every direction between the three formats, compared byte for byte with
// the expected files in golden/. Set POI_UPDATE_GOLDEN=1 to rewrite them
// after a deliberate change, then review the diff.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fake_host.h"
#include "test_util.h"

namespace poi {
namespace {

struct Golden {
  const char* input;
  FileFormat from;
  const char* expected;  // input~format[-variant].ext
  FileFormat to;
  CoordForm inForm = CoordForm::LongLat;
  CoordForm outForm = CoordForm::LongLat;
  RegionFilter region = RegionFilter::All;
  char separator = ';';
};

std::string GoldenPath(const char* name) { return std::string(POI_TEST_DATA) + "/golden/" + name; }

class GoldenFiles : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenFiles, OutputMatchesByteForByte) {
  const Golden& g = GetParam();
  test::TempDir dir;
  test::FakeHost host;
  host.settings.inputPath = GoldenPath(g.input);
  host.settings.inputFormat = g.from;
  host.settings.outputPath = dir / "out";
  host.settings.outputFormat = g.to;
  host.settings.inputCoordForm = g.inForm;
  host.settings.outputCoordForm = g.outForm;
  host.settings.regionFilter = g.region;
  host.settings.ascSeparator = g.separator;
  host.run.Start();
  ASSERT_EQ(host.ended, 1);
  const std::string actual = test::ReadFile(dir / "out");
  if (std::getenv("POI_UPDATE_GOLDEN")) {
    test::WriteFile(GoldenPath(g.expected), actual);
    GTEST_SKIP() << "rewrote " << g.expected;
  }
  EXPECT_TRUE(test::SameBytes(test::ReadFile(GoldenPath(g.expected)), actual)) << g.expected;
}

using F = FileFormat;
using C = CoordForm;

INSTANTIATE_TEST_SUITE_P(
    Directions, GoldenFiles,
    ::testing::Values(Golden{"pois.csv", F::Csv, "csv~dat.dat", F::Dat},
                      Golden{"pois.csv", F::Csv, "csv~csv.csv", F::Csv},
                      Golden{"pois.csv", F::Csv, "csv~asc.asc", F::Asc},
                      Golden{"pois.dat", F::Dat, "dat~dat.dat", F::Dat},
                      Golden{"pois.dat", F::Dat, "dat~csv.csv", F::Csv},
                      Golden{"pois.dat", F::Dat, "dat~asc.asc", F::Asc},
                      Golden{"pois.asc", F::Asc, "asc~dat.dat", F::Dat},
                      Golden{"pois.asc", F::Asc, "asc~csv.csv", F::Csv},
                      Golden{"pois.asc", F::Asc, "asc~asc.asc", F::Asc}));

INSTANTIATE_TEST_SUITE_P(
    Settings, GoldenFiles,
    ::testing::Values(Golden{"pois.csv", F::Csv, "csv~csv-mercator.csv", F::Csv, C::LongLat, C::Mercator},
                      Golden{"pois.csv", F::Csv, "csv~dat-mercator.dat", F::Dat, C::LongLat, C::Mercator},
                      Golden{"csv~csv-mercator.csv", F::Csv, "mercator~csv-longlat.csv", F::Csv, C::Mercator,
                             C::LongLat},
                      Golden{"pois.csv", F::Csv, "csv~dat-germany.dat", F::Dat, C::LongLat, C::LongLat,
                             RegionFilter::Germany},
                      Golden{"pois.csv", F::Csv, "csv~asc-slash.asc", F::Asc, C::LongLat, C::LongLat,
                             RegionFilter::All, '/'}));

}  // namespace
}  // namespace poi
