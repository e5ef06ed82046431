/*
 * Tests the conversion between longitude/latitude degrees and Mercator metres, which rewrites only
 * a record's X and Y. It checks known values, the rounding at the origin and the pole, and a
 * seeded round trip. It also checks that floating-point exceptions come out as PoiError with a
 * fixed message, and which coordinate has already been replaced when one is raised.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "geo/projection.h"
#include "poi/errors.h"
#include "test_util.h"

namespace poi {
namespace {

// X2 and Y2 get the fixed values 7 and 8, so a test can see that a conversion left them alone.
PoiRecord At(double x, double y) {
  PoiRecord r;
  r.SetCoord(Coord::X, x);
  r.SetCoord(Coord::Y, y);
  r.SetCoord(Coord::X2, 7.0);
  r.SetCoord(Coord::Y2, 8.0);
  return r;
}

// The easting is linear in longitude: 1 degree gives 111195.170990654 m, 10 degrees ten times
// that, and ±180 degrees exactly 180 times that, 20015130.778317723.
TEST(LongLatToMercator, KnownPoints) {
  PoiRecord r = At(10, 50);
  LongLatToMercator(r);
  EXPECT_NEAR(r.x(), 1111951.710, 0.001);
  EXPECT_NEAR(r.y(), 6439076.745, 0.001);
  EXPECT_EQ(r.coord(Coord::X2), 7.0) << "X2 and Y2 are never converted";
  EXPECT_EQ(r.coord(Coord::Y2), 8.0);

  r = At(1, 0);
  LongLatToMercator(r);
  EXPECT_NEAR(r.x(), 111195.170990654, 1e-9);

  r = At(180, 0);
  LongLatToMercator(r);
  EXPECT_EQ(r.x(), 20015130.778317723);
  r = At(-180, 0);
  LongLatToMercator(r);
  EXPECT_EQ(r.x(), -20015130.778317723);
}

TEST(LongLatToMercator, OriginGivesATinyNegativeNorthing) {
  // a is pi/4 rounded to the double just below it.
  PoiRecord r = At(0, 0);
  LongLatToMercator(r);
  // Comparing the bits with zero demands +0.0, so a -0.0 easting would fail.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r.x()), 0u);
  EXPECT_LT(r.y(), 0.0);
  EXPECT_NEAR(r.y(), -3.9e-10, 0.1e-10);
}

// The a from the test below becomes pi/2 rounded to a double, whose tangent is finite (near
// 1.6e16), so the northing stays finite, near 2.38e8, instead of infinite.
TEST(LongLatToMercator, NinetyDegreesIsFinite) {
  PoiRecord r = At(0, 90);
  LongLatToMercator(r);
  EXPECT_NEAR(r.y(), 2.38e8, 0.01e8);
}

TEST(MercatorToLongLat, KnownPoints) {
  PoiRecord r = At(0, 0);
  MercatorToLongLat(r);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r.x()), 0u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r.y()), 0u);

  // A northing of the 180-degree easting's size gives the well-known Mercator latitude limit near
  // 85.0511 degrees.
  r = At(20015130.778317723, 20015130.778317723);
  MercatorToLongLat(r);
  EXPECT_EQ(r.x(), 180.0);
  EXPECT_NEAR(r.y(), 85.0511287798, 0.5e-10);

  r = At(0, -5e9);
  MercatorToLongLat(r);
  EXPECT_EQ(r.y(), -90.0) << "exp underflows to zero without error";
}

TEST(Projection, ThereAndBackNeedNotBeExact) {
  PoiRecord r = At(10, 50);
  LongLatToMercator(r);
  MercatorToLongLat(r);
  EXPECT_EQ(r.x(), 10.0);
  // The latitude comes back one rounding step below 50.
  EXPECT_EQ(r.y(), 49.99999999999999);
}

struct Failure {
  bool forward;
  double x, y;
  const char* message;
  // xReplaced says whether X had already been converted when the error was raised; edge names the
  // case in failure messages.
  bool xReplaced;
  const char* edge;
};

class ProjectionFails : public ::testing::TestWithParam<Failure> {};

TEST_P(ProjectionFails, WithTheFloatingPointError) {
  const Failure& c = GetParam();
  PoiRecord r = At(c.x, c.y);
  try {
    c.forward ? LongLatToMercator(r) : MercatorToLongLat(r);
    FAIL() << c.edge << ": no error";
  } catch (const PoiError& e) {
    EXPECT_EQ(std::string(e.what()), c.message) << c.edge;
  }
  // X converts before Y, so a Y error still leaves X projected; an X overflow (1e306) leaves X as
  // read.
  EXPECT_EQ(r.x() != c.x, c.xReplaced) << c.edge;
  EXPECT_EQ(r.y(), c.y) << "Y is not replaced";
}

// Latitude -90 makes a = 0 and the tangent 0, so the logarithm divides by zero; -100, 100 and
// 1e300 give a negative tangent, whose logarithm is invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectionFails,
    ::testing::Values(
        Failure{true, 1, -90, "Gleitkommadivision durch Null", true, "latitude -90: ln(0)"},
        Failure{true, 1, -100, "Ungültige Gleitkommaoperation", true, "tan(a) negative"},
        Failure{true, 1, 100, "Ungültige Gleitkommaoperation", true, "tan(a) negative above 90"},
        Failure{true, 1e306, 0, "Gleitkommaüberlauf", false, "X beyond the double range"},
        Failure{true, 1, std::numeric_limits<double>::infinity(), "Ungültige Gleitkommaoperation", true,
                "tan of infinity"},
        Failure{true, 1, 1e300, "Ungültige Gleitkommaoperation", true, "latitude 1e300: tan(a) negative"},
        Failure{false, 1, 4.6e9, "Gleitkommaüberlauf", true, "exp beyond the double range"},
        Failure{false, 1, 1e300, "Gleitkommaüberlauf", true, "exp beyond the extended range"}));

TEST(LongLatToMercator, AHugeLatitudeIsReducedExactly) {
  // a = pi * -1e300 / 360 + pi / 4 is a double near -8.7e297, whose tangent
  // needs pi to over a thousand bits; a positive one gives a finite northing.
  PoiRecord r = At(1, -1e300);
  LongLatToMercator(r);
  EXPECT_TRUE(std::isfinite(r.y()));
}

// A quiet NaN spreads through the arithmetic without raising, and infinite northings map to the
// poles.
TEST(Projection, SpecialNorthingsPassWithoutError) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  PoiRecord r = At(1, std::numeric_limits<double>::quiet_NaN());
  EXPECT_NO_THROW(LongLatToMercator(r));
  EXPECT_TRUE(std::isnan(r.y()));
  r = At(1, std::numeric_limits<double>::quiet_NaN());
  EXPECT_NO_THROW(MercatorToLongLat(r));
  EXPECT_TRUE(std::isnan(r.y()));
  r = At(1, kInf);
  EXPECT_NO_THROW(MercatorToLongLat(r));
  EXPECT_EQ(r.y(), 90.0) << "exp(inf) = inf, atan(inf) = pi/2";
  r = At(1, -kInf);
  EXPECT_NO_THROW(MercatorToLongLat(r));
  EXPECT_EQ(r.y(), -90.0) << "exp(-inf) = 0";
}

// Seeded: positions anywhere up to 85 degrees there and back. Each of the
// ten rounded steps loses at most a few units of 1e-16 degrees or metres,
// so anything beyond a picodegree is a wrong function value, not rounding.
TEST(Projection, ThereAndBackWithinAPicodegree) {
  std::mt19937_64 random(4711);
  for (int n = 0; n < 20000; ++n) {
    // random() % 36000001 gives 0 to 36000000; dividing by 1e5 and subtracting 180 spans -180 to
    // 180 in steps of 1e-5 degrees. The next line does the same for -85 to 85.
    const double x = static_cast<double>(random() % 36000001) / 1e5 - 180;
    const double y = static_cast<double>(random() % 17000001) / 1e5 - 85;
    PoiRecord r = At(x, y);
    LongLatToMercator(r);
    MercatorToLongLat(r);
    ASSERT_NEAR(r.x(), x, 1e-12) << x << ", " << y;
    ASSERT_NEAR(r.y(), y, 1e-12) << x << ", " << y;
  }
}

// A quiet NaN or an infinite X passes both conversions without an error.
TEST(Projection, QuietNaNAndInfinityInXPassWithoutError) {
  PoiRecord r = At(std::numeric_limits<double>::quiet_NaN(), 10);
  EXPECT_NO_THROW(LongLatToMercator(r));
  EXPECT_TRUE(std::isnan(r.x()));
  r = At(std::numeric_limits<double>::infinity(), 10);
  EXPECT_NO_THROW(MercatorToLongLat(r));
  EXPECT_TRUE(std::isinf(r.x()));
}

}  // namespace
}  // namespace poi
