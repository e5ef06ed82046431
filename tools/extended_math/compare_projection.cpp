// Runs the Y steps of both projections with three sets of functions: the C
// library's (as the projection did before it had its own), ours, and MPFR's
// correctly rounded ones, and counts where the results differ. Also checks
// that our set gives what poi::LongLatToMercator and poi::MercatorToLongLat
// give.
//
//   compare_projection [COUNT [SEED]]       (defaults 200000 and 4711)

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "geo/extended_math.h"
#include "geo/projection.h"
#include "reference.h"

namespace {

using Extended = long double;
using mathtools::Function;

constexpr float kEarthRadius = 6371014.0f;
constexpr float k360 = 360.0f;
constexpr Extended kPi = 3.1415926535897932385L;
constexpr Extended kQuarterPi = kPi / 4;

struct Functions {
  Extended (*tan)(double);
  Extended (*log)(Extended);
  Extended (*exp)(Extended);
  Extended (*atan)(Extended);
};

// The tangent as the projection took it from the C library: for pi/4 < a <
// pi/2 as 1/tan(pi/2 - a), with pi/2 in two parts.
Extended LibraryTan(double a) {
  constexpr Extended kHalfPiHigh = 0xC.90FDAA22168C235p-3L;
  constexpr Extended kHalfPiLow = -2.50827880633416601178e-20L;
  if (a > kQuarterPi && a < kHalfPiHigh) return 1 / std::tan((kHalfPiHigh - a) + kHalfPiLow);
  return std::tan(Extended(a));
}

const Functions kLibrary = {LibraryTan, [](Extended x) { return std::log(x); }, [](Extended x) { return std::exp(x); },
                            [](Extended x) { return std::atan(x); }};
const Functions kOurs = {poi::ExtendedTan, poi::ExtendedLog, poi::ExtendedExp, poi::ExtendedAtan};
const Functions kNearest = {
    [](double a) { return mathtools::Exact(Function::Tan, a).Nearest(); },
    [](Extended x) { return mathtools::Exact(Function::Log, x).Nearest(); },
    [](Extended x) { return mathtools::Exact(Function::Exp, x).Nearest(); },
    [](Extended x) { return mathtools::Exact(Function::Atan, x).Nearest(); },
};

// The Y steps of projection.cpp, for finite values that raise no error.
double ForwardY(const Functions& f, double y0) {
  const auto a = static_cast<double>(kPi * y0 / k360 + kQuarterPi);
  const auto l = static_cast<double>(f.log(f.tan(a)));
  return static_cast<double>(l * Extended(kEarthRadius));
}

double InverseY(const Functions& f, double y0) {
  const auto u = static_cast<double>(Extended(y0) / kEarthRadius);
  const auto e = static_cast<double>(f.exp(u));
  const auto v = static_cast<double>(f.atan(e) - kQuarterPi);
  return static_cast<double>(k360 * Extended(v) / kPi);
}

struct Count {
  long differ = 0;        // library and ours differ
  long oursNearest = 0;   // ... and ours is the one with correctly rounded functions
  long libraryNearest = 0;
  long oursNotNearest = 0;  // anywhere
  long projectionMismatch = 0;

  void Add(double library, double ours, double nearest, double projection) {
    if (library != ours) {
      ++differ;
      if (ours == nearest) ++oursNearest;
      if (library == nearest) ++libraryNearest;
    }
    if (ours != nearest) ++oursNotNearest;
    if (ours != projection) ++projectionMismatch;
  }

  void Print(const char* what, long count) const {
    std::printf("| %s | %ld | %ld | %ld | %ld | %ld |\n", what, count, differ, oursNearest, libraryNearest,
                oursNotNearest);
    if (projectionMismatch != 0) std::printf("  %ld values differ from the projection itself!\n", projectionMismatch);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 200000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4711;
  std::mt19937_64 g(seed);
  Count forward, inverse, uniform;
  for (long n = 0; n < count; ++n) {
    // A latitude as read from a text with five decimals, then back.
    const double latitude = static_cast<double>(static_cast<long>(g() % 18000001) - 9000000) / 1e5;
    poi::PoiRecord r;
    r.SetCoord(poi::Coord::Y, latitude);
    if (latitude == -90) continue;  // ln(0)
    poi::LongLatToMercator(r);
    forward.Add(ForwardY(kLibrary, latitude), ForwardY(kOurs, latitude), ForwardY(kNearest, latitude), r.y());
    const double northing = r.y();
    poi::MercatorToLongLat(r);
    inverse.Add(InverseY(kLibrary, northing), InverseY(kOurs, northing), InverseY(kNearest, northing), r.y());
    // Any northing up to 20,037 km, not only the projection's own.
    const double any = (static_cast<double>(g() >> 11) * 0x1p-53 * 2 - 1) * 20037508.0;
    r.SetCoord(poi::Coord::Y, any);
    poi::MercatorToLongLat(r);
    uniform.Add(InverseY(kLibrary, any), InverseY(kOurs, any), InverseY(kNearest, any), r.y());
  }
  std::printf("| Y values | count | C library and ours differ | of these, ours is the correctly rounded steps' | "
              "of these, the C library's is | ours not the correctly rounded steps' (all) |\n"
              "| --- | ---: | ---: | ---: | ---: | ---: |\n");
  forward.Print("Long/Lat to Mercator, latitudes with 5 decimals in [-90, 90]", count);
  inverse.Print("Mercator to Long/Lat, those northings", count);
  uniform.Print("Mercator to Long/Lat, northings uniform in [-20037508, 20037508] m", count);
}
