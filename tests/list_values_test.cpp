// The values of the list options, and the distances they are measured in.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geo/geodesic.h"
#include "lists/list_values.h"

namespace poi {
namespace {

TEST(ListValues, DistancesWithTheirUnits) {
  struct Case {
    const char* text;
    double metres;
  } cases[] = {{"25", 25}, {"25m", 25}, {"0.5km", 500}, {"0", 0}, {"1e3", 1000}, {"2.5km", 2500}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseDistance("--dedupe", c.text), c.metres) << c.text;
}

TEST(ListValues, WrongDistancesNameTheOption) {
  for (const char* text : {"", "m", "km", "-5", "25 m", "25mi", "nan", "inf", "1,5", "+3", "25kmm"}) {
    try {
      ParseDistance("--dedupe", text);
      ADD_FAILURE() << "taken: " << text;
    } catch (const OptionError& e) {
      EXPECT_EQ(e.message, "ung\xC3\xBCltiger Wert f\xC3\xBCr --dedupe: '" + std::string(text) +
                               "' (erwartet: Meter, etwa 25, 25m oder 0.5km)");
    }
  }
}

TEST(ListValues, NumberListsHaveTheirCount) {
  EXPECT_EQ(ParseNumbers("--near", "6.9,50.9,500", 3, "LON,LAT,RADIUS"), (std::vector<double>{6.9, 50.9, 500}));
  EXPECT_EQ(ParseNumbers("--bbox", "-10,-5.5,1e1,0", 4, "W,S,E,N"), (std::vector<double>{-10, -5.5, 10, 0}));
  for (const char* text : {"6.9,50.9", "6.9,50.9,500,1", "6.9,,500", "6.9,50.9,", ",6.9,50.9", "a,b,c", "6,9;50"}) {
    EXPECT_THROW(ParseNumbers("--near", text, 3, "LON,LAT,RADIUS"), OptionError) << text;
  }
}

// Reference values of the exact geodesic on WGS 84 (Vincenty's iteration).
TEST(Geodesic, EllipsoidDistancesAgreeWithTheExactGeodesic) {
  struct Case {
    double lon1, lat1, lon2, lat2, metres;
  } cases[] = {
      {6.95, 50.94, 13.40, 52.52, 478'842.3},          // Köln - Berlin
      {0, 0, 1, 0, 111'319.491},                        // a degree along the equator
      {0, 0, 0, 1, 110'574.389},                        // a degree of latitude at the equator
      {0, 89, 180, 89, 223'387.7},                      // across the pole
      {-0.1278, 51.5074, -74.006, 40.7128, 5'585'234},  // London - New York
      {7.0, 50.0, 7.0001, 50.0, 7.170},                 // a short step
  };
  for (const Case& c : cases) {
    const double d = EllipsoidDistance(c.lon1, c.lat1, c.lon2, c.lat2);
    EXPECT_NEAR(d, c.metres, c.metres * 1e-3) << c.lon1 << "," << c.lat1 << " - " << c.lon2 << "," << c.lat2;
    EXPECT_DOUBLE_EQ(d, EllipsoidDistance(c.lon2, c.lat2, c.lon1, c.lat1));
  }
  EXPECT_EQ(EllipsoidDistance(7, 50, 7, 50), 0);
  // Antipodes: half the meridian, 20,003,931 m.
  EXPECT_NEAR(EllipsoidDistance(0, 0, 180, 0), 20'003'931, 20'003'931 * 5e-3);
}

}  // namespace
}  // namespace poi
