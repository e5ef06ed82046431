#pragma once
// The arithmetic of a slippy map: positions in normalized Web Mercator (x
// from 0 at 180° W to 1 at 180° E, y from 0 at 85.0511° N to 1 at the same
// latitude south), zoom levels whose world is 256·2^z pixels wide, and the
// tiles that a view needs. Plain C++, so that it is tested as a table.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace poi::map {

constexpr int kTileSize = 256;
constexpr int kMinZoom = 0;
constexpr int kMaxZoom = 19;
// Web Mercator ends where the world is square.
constexpr double kMaxLatitude = 85.05112877980659;

double WorldX(double lon);
// Latitudes beyond kMaxLatitude are clamped to the map's edge.
double WorldY(double lat);
double LonOfWorldX(double x);
double LatOfWorldY(double y);

// The width of the world in pixels at a zoom level.
double WorldPixels(int zoom);

struct TileKey {
  int zoom = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const TileKey&, const TileKey&) = default;
};

// The tile that holds a position, at a zoom level.
TileKey TileAt(double lon, double lat, int zoom);

// What the map shows: a zoom level, the world position at the centre of
// the view, and the view's size in pixels.
struct Viewport {
  int zoom = 0;
  double centerX = 0.5;
  double centerY = 0.5;
  int width = 0;
  int height = 0;

  double worldPixels() const { return WorldPixels(zoom); }
  // Pixels of the view from world positions, and back.
  double ScreenX(double worldX) const { return (worldX - centerX) * worldPixels() + width / 2.0; }
  double ScreenY(double worldY) const { return (worldY - centerY) * worldPixels() + height / 2.0; }
  double WorldXAt(double screenX) const { return centerX + (screenX - width / 2.0) / worldPixels(); }
  double WorldYAt(double screenY) const { return centerY + (screenY - height / 2.0) / worldPixels(); }
};

// The tiles that cover the view, nearest the centre first, so that what
// the user looks at arrives first. Tiles outside the world are left out.
std::vector<TileKey> VisibleTiles(const Viewport& view);

// The view moved by pixels, its centre kept on the world.
Viewport Panned(const Viewport& view, double dx, double dy);
// The view zoomed by steps around a pixel of the view, which keeps its
// world position; the zoom stays within kMinZoom..kMaxZoom.
Viewport Zoomed(const Viewport& view, int steps, double atX, double atY);
// The deepest view of the given size that shows the box whole.
Viewport Fitted(double west, double south, double east, double north, int width, int height);

// A tile's address: {z}, {x} and {y} in the template replaced.
std::string TileUrl(std::string_view urlTemplate, const TileKey& tile);

}  // namespace poi::map
