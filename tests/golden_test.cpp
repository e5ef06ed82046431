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

// One conversion case. Only the first four fields are required: the defaults keep LongLat on both
// sides, all regions and ';' as the ASC separator, so each Directions case fills in just the files
// and formats.
struct Golden {
  const char* input;
  const FileFormat* from;
  const char* expected;  // input~format[-variant].ext
  const FileFormat* to;
  CoordForm inForm = CoordForm::LongLat;
  CoordForm outForm = CoordForm::LongLat;
  RegionFilter region = RegionFilter::All;
  char separator = ';';
};

using test::GoldenPath;

// Takes one Golden per instance. Each instantiation below adds its cases under its own prefix.
class GoldenFiles : public ::testing::TestWithParam<Golden> {};

// Runs the whole conversion through FakeHost with the case's settings and writes into a fresh
// TempDir, so no case sees another's output.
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
  // The run must have ended exactly once before its output is read. ASSERT stops the test here, so
  // a failed run never reaches a comparison.
  ASSERT_EQ(host.ended, 1);
  const std::string actual = test::ReadFile(dir / "out");
  // Any value of the variable, even an empty one, counts as set. The rewritten case is then
  // skipped, because it would only be compared with what was just written.
  if (std::getenv("POI_UPDATE_GOLDEN")) {
    test::WriteFile(GoldenPath(g.expected), actual);
    GTEST_SKIP() << "rewrote " << g.expected;
  }
  // The whole file is compared as raw bytes, so line endings and trailing bytes count. The failure
  // message names the expected file.
  EXPECT_TRUE(test::SameBytes(test::ReadFile(GoldenPath(g.expected)), actual)) << g.expected;
}

using C = CoordForm;

// Nine cases: each of the three inputs converted into each of the three formats, including into
// its own format.
INSTANTIATE_TEST_SUITE_P(
    Directions, GoldenFiles,
    ::testing::Values(Golden{"pois.csv", FormatNamed("csv"), "csv~dat.dat", FormatNamed("dat")},
                      Golden{"pois.csv", FormatNamed("csv"), "csv~csv.csv", FormatNamed("csv")},
                      Golden{"pois.csv", FormatNamed("csv"), "csv~asc.asc", FormatNamed("asc")},
                      Golden{"pois.dat", FormatNamed("dat"), "dat~dat.dat", FormatNamed("dat")},
                      Golden{"pois.dat", FormatNamed("dat"), "dat~csv.csv", FormatNamed("csv")},
                      Golden{"pois.dat", FormatNamed("dat"), "dat~asc.asc", FormatNamed("asc")},
                      Golden{"pois.asc", FormatNamed("asc"), "asc~dat.dat", FormatNamed("dat")},
                      Golden{"pois.asc", FormatNamed("asc"), "asc~csv.csv", FormatNamed("csv")},
                      Golden{"pois.asc", FormatNamed("asc"), "asc~asc.asc", FormatNamed("asc")}));

// The third case takes the first case's expected file, csv~csv-mercator.csv, as its input, read as
// Mercator. Rewriting that golden file therefore also changes this case's input.
INSTANTIATE_TEST_SUITE_P(
    Settings, GoldenFiles,
    ::testing::Values(Golden{"pois.csv", FormatNamed("csv"), "csv~csv-mercator.csv", FormatNamed("csv"), C::LongLat, C::Mercator},
                      Golden{"pois.csv", FormatNamed("csv"), "csv~dat-mercator.dat", FormatNamed("dat"), C::LongLat, C::Mercator},
                      Golden{"csv~csv-mercator.csv", FormatNamed("csv"), "mercator~csv-longlat.csv", FormatNamed("csv"), C::Mercator,
                             C::LongLat},
                      Golden{"pois.csv", FormatNamed("csv"), "csv~dat-germany.dat", FormatNamed("dat"), C::LongLat, C::LongLat,
                             RegionFilter::Germany},
                      Golden{"pois.csv", FormatNamed("csv"), "csv~asc-slash.asc", FormatNamed("asc"), C::LongLat, C::LongLat,
                             RegionFilter::All, '/'}));

}  // namespace
}  // namespace poi
