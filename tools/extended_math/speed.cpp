// Times our extended-precision functions against the C library's on the
// arguments the projection meets, and the two projections themselves.
// Prints nanoseconds per call, the fastest of 15 rounds (the machine may be busy).
//
//   math_speed [CALLS]       (calls per round, default 2000000)

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "geo/extended_math.h"
#include "geo/projection.h"

namespace {

constexpr int kRounds = 15;
constexpr std::size_t kArguments = 1 << 16;  // in the cache, varied enough for the branch predictor

template <typename Call>
double NanosecondsPerCall(long calls, Call call) {
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < calls; ++n) call(static_cast<std::size_t>(n) % kArguments);
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / static_cast<double>(calls));
  }
  return best;
}

volatile long double sink;  // keeps the results alive

}  // namespace

int main(int argc, char** argv) {
  const long calls = argc > 1 ? std::atol(argv[1]) : 2000000;
  std::mt19937_64 g(4711);
  std::uniform_real_distribution<double> latitude(-85, 85), longitude(-180, 180), northing(-2e7, 2e7);
  std::vector<double> angles(kArguments), lats(kArguments), lons(kArguments), norths(kArguments);
  std::vector<long double> tangents(kArguments), us(kArguments), exps(kArguments);
  for (std::size_t i = 0; i < kArguments; ++i) {
    lats[i] = latitude(g);
    lons[i] = longitude(g);
    norths[i] = northing(g);
    angles[i] = static_cast<double>(3.1415926535897932385L * lats[i] / 360 + 3.1415926535897932385L / 4);
    tangents[i] = std::tan(static_cast<long double>(angles[i]));
    us[i] = static_cast<double>(norths[i] / 6371014.0L);
    exps[i] = static_cast<double>(std::exp(us[i]));
  }

  struct Row {
    const char* name;
    double ours;
    double library;
  };
  const Row rows[] = {
      {"tan, a of latitudes in [-85, 85]",
       NanosecondsPerCall(calls, [&](std::size_t i) { sink = poi::ExtendedTan(angles[i]); }),
       NanosecondsPerCall(calls, [&](std::size_t i) { sink = std::tan(static_cast<long double>(angles[i])); })},
      {"log of those tangents", NanosecondsPerCall(calls, [&](std::size_t i) { sink = poi::ExtendedLog(tangents[i]); }),
       NanosecondsPerCall(calls, [&](std::size_t i) { sink = std::log(tangents[i]); })},
      {"exp, u in [-3.14, 3.14]", NanosecondsPerCall(calls, [&](std::size_t i) { sink = poi::ExtendedExp(us[i]); }),
       NanosecondsPerCall(calls, [&](std::size_t i) { sink = std::exp(us[i]); })},
      {"atan of those exponentials",
       NanosecondsPerCall(calls, [&](std::size_t i) { sink = poi::ExtendedAtan(exps[i]); }),
       NanosecondsPerCall(calls, [&](std::size_t i) { sink = std::atan(exps[i]); })},
  };
  std::printf("| function | ours (ns) | C library (ns) |\n| --- | ---: | ---: |\n");
  for (const Row& r : rows) std::printf("| %s | %.1f | %.1f |\n", r.name, r.ours, r.library);

  poi::PoiRecord record;
  const double forward = NanosecondsPerCall(calls, [&](std::size_t i) {
    record.SetCoord(poi::Coord::X, lons[i]);
    record.SetCoord(poi::Coord::Y, lats[i]);
    poi::LongLatToMercator(record);
    sink = record.y();
  });
  const double inverse = NanosecondsPerCall(calls, [&](std::size_t i) {
    record.SetCoord(poi::Coord::X, lons[i]);
    record.SetCoord(poi::Coord::Y, norths[i]);
    poi::MercatorToLongLat(record);
    sink = record.y();
  });
  std::printf("\n| projection | ns per record |\n| --- | ---: |\n| LongLatToMercator | %.1f |\n"
              "| MercatorToLongLat | %.1f |\n\n%ld calls per round, fastest of %d rounds.\n",
              forward, inverse, calls, kRounds);
}
