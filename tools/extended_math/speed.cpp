// Times our extended-precision functions against the C library's on the
// arguments the projection meets, and the two projections themselves.
//
//   math_speed [ROUNDS]       (default 100)
//
// Each figure is nanoseconds per call in the fastest of ROUNDS rounds, each
// round one pass over 65,536 arguments: short rounds, so that on a busy
// machine some of them run undisturbed. "Chained" makes each call wait for
// the previous result, as the projection's steps wait for each other.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "geo/extended_math.h"
#include "geo/projection.h"

namespace {

constexpr std::size_t kArguments = 1 << 16;
int rounds = 100;

template <typename Pass>
double NanosecondsPerCall(Pass pass) {
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / kArguments);
  }
  return best;
}

volatile long double sink;  // keeps the results alive

// Independent calls, and chained calls, of f on args.
template <typename Arg, typename F>
void FunctionRow(const char* name, const std::vector<Arg>& args, F ours, F library) {
  const auto independent = [&args](F f) {
    return NanosecondsPerCall([&] {
      for (const Arg& x : args) sink = f(x);
    });
  };
  const auto chained = [&args](F f) {
    return NanosecondsPerCall([&] {
      long double y = 0;
      for (const Arg& x : args) y = f(static_cast<Arg>(x + y * 0x1p-200L));  // adds 0, but only after y
      sink = y;
    });
  };
  std::printf("| %s | %.1f | %.1f | %.1f | %.1f |\n", name, independent(ours), chained(ours), independent(library),
              chained(library));
}

struct Position {
  double x;
  double y;
};

void ProjectionRow(const char* name, const std::vector<Position>& positions, void (*project)(poi::PoiRecord&)) {
  poi::PoiRecord record;
  const double ns = NanosecondsPerCall([&] {
    for (const Position& p : positions) {
      record.SetCoord(poi::Coord::X, p.x);
      record.SetCoord(poi::Coord::Y, p.y);
      project(record);
      sink = record.y();
    }
  });
  std::printf("| %s | %.1f |\n", name, ns);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) rounds = std::max(1, std::atoi(argv[1]));
  std::mt19937_64 g(4711);
  std::uniform_real_distribution<double> latitude(-85, 85), longitude(-180, 180), northing(-2e7, 2e7);
  std::uniform_real_distribution<double> germanLatitude(47, 55), germanLongitude(6, 15);
  std::vector<double> angles(kArguments);
  std::vector<long double> tangents(kArguments), us(kArguments), exps(kArguments);
  std::vector<Position> world(kArguments), germany(kArguments), worldMetres(kArguments), germanyMetres(kArguments);
  for (std::size_t i = 0; i < kArguments; ++i) {
    world[i] = {longitude(g), latitude(g)};
    germany[i] = {germanLongitude(g), germanLatitude(g)};
    angles[i] = static_cast<double>(3.1415926535897932385L * world[i].y / 360 + 3.1415926535897932385L / 4);
    tangents[i] = std::tan(static_cast<long double>(angles[i]));
    const double n = northing(g);
    us[i] = static_cast<double>(n / 6371014.0L);
    exps[i] = static_cast<double>(std::exp(us[i]));
    poi::PoiRecord r;
    r.SetCoord(poi::Coord::X, longitude(g));
    r.SetCoord(poi::Coord::Y, n);
    worldMetres[i] = {r.x(), r.y()};
    r.SetCoord(poi::Coord::X, germany[i].x);
    r.SetCoord(poi::Coord::Y, germany[i].y);
    poi::LongLatToMercator(r);
    germanyMetres[i] = {r.x(), r.y()};
  }

  using Ld = long double (*)(long double);
  using D = long double (*)(double);
  std::printf("| function | ours (ns) | ours, chained | C library (ns) | C library, chained |\n"
              "| --- | ---: | ---: | ---: | ---: |\n");
  FunctionRow<double, D>("tan of a, latitudes in [-85, 85]", angles, poi::ExtendedTan,
                         [](double a) { return std::tan(static_cast<long double>(a)); });
  FunctionRow<long double, Ld>("log of those tangents", tangents, poi::ExtendedLog, [](long double x) { return std::log(x); });
  FunctionRow<long double, Ld>("exp of u in [-3.14, 3.14]", us, poi::ExtendedExp, [](long double x) { return std::exp(x); });
  FunctionRow<long double, Ld>("atan of those exponentials", exps, poi::ExtendedAtan,
                               [](long double x) { return std::atan(x); });

  std::printf("\n| projection | ns per record |\n| --- | ---: |\n");
  ProjectionRow("LongLatToMercator, worldwide", world, poi::LongLatToMercator);
  ProjectionRow("LongLatToMercator, round Germany", germany, poi::LongLatToMercator);
  ProjectionRow("MercatorToLongLat, worldwide", worldMetres, poi::MercatorToLongLat);
  ProjectionRow("MercatorToLongLat, round Germany", germanyMetres, poi::MercatorToLongLat);
  std::printf("\nFastest of %d rounds of %zu calls.\n", rounds, kArguments);
}
