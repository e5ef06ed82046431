// poi-map-bench: frames of the map with many points, for the benchmark.
//   poi-map-bench POINTS [FRAMES]
//     Fills the map with POINTS generated points, most of them round a few
//     hundred towns in Germany and the rest spread over Europe, draws
//     FRAMES frames (default 30) of each view into a 1024 x 768 picture
//     with Qt's raster engine, as the map window draws them offline, and
//     prints the median and the longest frame per view in milliseconds,
//     and the memory the points took per point.
//   poi-map-bench --read FILE
//     Reads FILE's points as the map window does (the format by its name
//     and content) and prints the time it took and the points read.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/map/map_reader.h"
#include "app/map/map_view.h"
#include "formats/format_table.h"

namespace {

using poi::map::MapPoints;
using poi::map::Viewport;

// The resident set in bytes, from the kernel's own count.
long long ResidentBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %lld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb * 1024;
}

void Fill(MapPoints& points, std::uint64_t count) {
  std::mt19937_64 random(4711);
  std::uniform_real_distribution<double> lon(6.0, 15.0), lat(47.3, 55.0);
  std::uniform_real_distribution<double> europeLon(-10.0, 30.0), europeLat(36.0, 65.0);
  std::vector<std::pair<double, double>> towns(400);
  for (auto& t : towns) t = {lon(random), lat(random)};
  std::normal_distribution<double> spread(0.0, 0.05);
  std::uniform_int_distribution<std::size_t> town(0, towns.size() - 1);
  for (std::uint64_t i = 1; i <= count; ++i) {
    if (i % 10 < 8) {
      const auto& t = towns[town(random)];
      points.Append(t.first + spread(random), t.second + spread(random), i);
    } else {
      points.Append(europeLon(random), europeLat(random), i);
    }
  }
  points.Publish();
}

struct View {
  const char* name;
  int zoom;
  double lon, lat;
  // Pixels moved between frames: a drag.
  int panX;
};

int Frames(std::uint64_t count, int frames) {
  const long long before = ResidentBytes();
  auto points = std::make_shared<MapPoints>();
  Fill(*points, count);
  const long long after = ResidentBytes();
  std::printf("Punkte: %llu, Speicher: %.1f Bytes je Punkt\n", static_cast<unsigned long long>(count),
              double(after - before) / double(count));

  poi::map::MapView view;
  view.resize(1024, 768);
  view.SetPoints(points);
  view.SetGermanyBox(true);
  QImage picture(1024, 768, QImage::Format_ARGB32_Premultiplied);
  const View views[] = {
      {"Welt, Zoom 3", 3, 10.0, 50.0, 0},
      {"Deutschland, Zoom 6", 6, 10.5, 51.0, 0},
      {"Deutschland gezogen, Zoom 6", 6, 10.5, 51.0, 25},
      {"Region, Zoom 9", 9, 10.5, 51.0, 0},
      {"Stadt, Zoom 13", 13, 10.5, 51.0, 0},
  };
  for (const View& v : views) {
    Viewport port{v.zoom, poi::map::WorldX(v.lon), poi::map::WorldY(v.lat), 1024, 768};
    std::vector<double> millis;
    for (int i = 0; i < frames; ++i) {
      view.SetViewport(port);
      QElapsedTimer clock;
      clock.start();
      QPainter painter(&picture);
      view.Render(painter);
      painter.end();
      millis.push_back(clock.nsecsElapsed() / 1e6);
      port = poi::map::Panned(port, v.panX, 0);
    }
    std::sort(millis.begin(), millis.end());
    std::printf("%-30s Median %6.1f ms, längstes %6.1f ms\n", v.name, millis[millis.size() / 2], millis.back());
  }
  return 0;
}

int Read(const char* path) {
  poi::RunSettings settings;
  settings.inputPath = path;
  settings.identifyInput = true;
  settings.inputFormat = poi::FormatOfPath(path);
  MapPoints points;
  QElapsedTimer clock;
  clock.start();
  poi::map::MapReader reader(settings, points);
  reader.Run();
  const double seconds = clock.nsecsElapsed() / 1e9;
  if (reader.outcome() != poi::map::MapReader::Outcome::Ended) {
    std::fprintf(stderr, "poi-map-bench: %s\n", reader.message().c_str());
    return 1;
  }
  std::printf("Gelesen: %llu Punkte in %.2f s (%.0f Punkte/s)\n", static_cast<unsigned long long>(points.size()),
              seconds, double(points.size()) / seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  poi::SetUpApplication();
  if (argc == 3 && std::string(argv[1]) == "--read") return Read(argv[2]);
  if (argc < 2 || argc > 3) {
    std::fputs("Aufruf: poi-map-bench PUNKTE [BILDER]\n       poi-map-bench --read DATEI\n", stderr);
    return 2;
  }
  return Frames(std::stoull(argv[1]), argc == 3 ? std::stoi(argv[2]) : 30);
}
