/*
 * Tests the region filter's longitude/latitude box for Germany against bounds parsed from
 * decimals, which are compared as the nearest doubles. RegionFilter::All passes every point. A NaN
 * raises an invalid-operation error only when a comparison actually reaches it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "geo/region_filter.h"
#include "poi/coord_text.h"
#include "poi/errors.h"
#include "test_util.h"

namespace poi {
namespace {

struct BoxCase {
  double x, y;
  bool passes;
  const char* edge;
};

class GermanyBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(GermanyBox, PassesOrDrops) {
  const BoxCase& c = GetParam();
  // All must pass every point, including NaN and metre values.
  EXPECT_EQ(PassesRegionFilter(c.x, c.y, RegionFilter::Germany), c.passes) << c.edge;
  EXPECT_TRUE(PassesRegionFilter(c.x, c.y, RegionFilter::All));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GermanyBox,
    ::testing::Values(BoxCase{10, 50, true, "inside"}, BoxCase{5, 50, false, "west"},
                      BoxCase{16, 50, false, "east"}, BoxCase{10, 47, false, "south"},
                      BoxCase{10, 55, false, "north"},
                      // Parsed bounds: the double nearest each decimal.
                      BoxCase{ParseCoordinate("6.0677"), 50, true, "6.0677 lies above the bound"},
                      BoxCase{ParseCoordinate("14.9646"), 50, false, "14.9646 lies above the bound"},
                      BoxCase{10, ParseCoordinate("47.5226"), false, "47.5226 lies below the bound"},
                      BoxCase{10, ParseCoordinate("54.9001"), false, "54.9001 lies above the bound"},
                      BoxCase{1111951.7, 6439076.7, false, "metres compared with degrees"},
                      BoxCase{5, std::numeric_limits<double>::quiet_NaN(), false,
                              "a NaN in Y is not met when X is already outside"}));

// With X inside the box, the Y comparison is reached, so both orders throw FloatInvalidError.
TEST(RegionFilter, NaNThatTheComparisonsMeetIsAnInvalidOperation) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (auto [x, y] : {std::pair{nan, 50.0}, {10.0, nan}}) {
    try {
      PassesRegionFilter(x, y, RegionFilter::Germany);
      ADD_FAILURE() << "no error";
    } catch (const FloatInvalidError& e) {
      EXPECT_EQ(std::string(e.what()), "Ungültige Gleitkommaoperation");
    }
  }
}

}  // namespace
}  // namespace poi
