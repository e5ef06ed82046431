/*
 * Converts between degrees and normalized Web Mercator, finds the tiles that a viewport covers,
 * and derives panned, zoomed and fitted viewports without changing the one passed in.
 * VisibleTiles, Panned and Zoomed rely on the viewport's own mappings between pixels and world
 * positions, where the zoom sets how many pixels one world unit takes. TileUrl turns a TileKey
 * into an address.
 */
#include "app/map/tile_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace poi::map {

double WorldX(double lon) { return (lon + 180.0) / 360.0; }

double WorldY(double lat) {
  const double clamped = std::clamp(lat, -kMaxLatitude, kMaxLatitude);
  const double phi = clamped * std::numbers::pi / 180.0;
  // At the clamped latitude asinh(tan(phi)) is pi, which gives 0, so the outer clamp only catches
  // rounding; latitude 0 gives 0.5.
  return std::clamp((1.0 - std::asinh(std::tan(phi)) / std::numbers::pi) / 2.0, 0.0, 1.0);
}

double LonOfWorldX(double x) { return x * 360.0 - 180.0; }

double LatOfWorldY(double y) {
  return std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * y))) * 180.0 / std::numbers::pi;
}

// 256·2^zoom: zoom 3 gives 2048.
double WorldPixels(int zoom) { return std::ldexp(double{kTileSize}, zoom); }

TileKey TileAt(double lon, double lat, int zoom) {
  const int last = (1 << zoom) - 1;
  const double tiles = std::ldexp(1.0, zoom);
  // The clamp puts world 1.0 (180° E or the southern edge) into the last tile: at zoom 1,
  // floor(1.0·2) is 2, clamped to 1.
  const auto index = [&](double world) { return std::clamp(static_cast<int>(std::floor(world * tiles)), 0, last); };
  return {zoom, index(WorldX(lon)), index(WorldY(lat))};
}

std::vector<TileKey> VisibleTiles(const Viewport& view) {
  const int last = (1 << view.zoom) - 1;
  const auto first = [&](double world) { return std::max(0, static_cast<int>(std::floor(world * (1 << view.zoom)))); };
  const auto final = [&](double world) {
    // Ceiling minus one keeps an edge lying exactly on a tile border from taking the next tile: at
    // zoom 1 an edge at 0.5 gives tile 0, one at 0.6 gives tile 1. A view wholly off the world
    // yields a first index above the last, so the loops add nothing.
    return std::min(last, static_cast<int>(std::ceil(world * (1 << view.zoom))) - 1);
  };
  const int x0 = first(view.WorldXAt(0));
  const int x1 = final(view.WorldXAt(view.width));
  const int y0 = first(view.WorldYAt(0));
  const int y1 = final(view.WorldYAt(view.height));
  std::vector<TileKey> tiles;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) tiles.push_back({view.zoom, x, y});
  }
  const double cx = view.centerX * (1 << view.zoom);
  const double cy = view.centerY * (1 << view.zoom);
  // The squared distance, in tiles, from a tile's centre to the view's centre; stable_sort keeps
  // row order among equal distances.
  const auto distance = [&](const TileKey& t) {
    const double dx = t.x + 0.5 - cx;
    const double dy = t.y + 0.5 - cy;
    return dx * dx + dy * dy;
  };
  std::stable_sort(tiles.begin(), tiles.end(),
                   [&](const TileKey& a, const TileKey& b) { return distance(a) < distance(b); });
  return tiles;
}

Viewport Panned(const Viewport& view, double dx, double dy) {
  Viewport moved = view;
  // A drag to the right moves the centre west: at zoom 0, 128 pixels take 0.5 off centerX.
  moved.centerX = std::clamp(view.centerX - dx / view.worldPixels(), 0.0, 1.0);
  moved.centerY = std::clamp(view.centerY - dy / view.worldPixels(), 0.0, 1.0);
  return moved;
}

Viewport Zoomed(const Viewport& view, int steps, double atX, double atY) {
  Viewport zoomed = view;
  zoomed.zoom = std::clamp(view.zoom + steps, kMinZoom, kMaxZoom);
  const double wx = view.WorldXAt(atX);
  const double wy = view.WorldYAt(atY);
  // The world position under the pixel stays under it.
  zoomed.centerX = std::clamp(wx - (atX - view.width / 2.0) / zoomed.worldPixels(), 0.0, 1.0);
  zoomed.centerY = std::clamp(wy - (atY - view.height / 2.0) / zoomed.worldPixels(), 0.0, 1.0);
  return zoomed;
}

Viewport Fitted(double west, double south, double east, double north, int width, int height) {
  Viewport view;
  view.width = width;
  view.height = height;
  const double x0 = WorldX(west), x1 = WorldX(east);
  const double y0 = WorldY(north), y1 = WorldY(south);
  view.centerX = (x0 + x1) / 2;
  view.centerY = (y0 + y1) / 2;
  view.zoom = kMinZoom;
  // From the deepest zoom down, the first whose world fits the box's width and height into the
  // view wins; if none does, kMinZoom stays.
  for (int zoom = kMaxZoom; zoom > kMinZoom; --zoom) {
    const double pixels = WorldPixels(zoom);
    if ((x1 - x0) * pixels <= width && (y1 - y0) * pixels <= height) {
      view.zoom = zoom;
      break;
    }
  }
  return view;
}

std::string TileUrl(std::string_view urlTemplate, const TileKey& tile) {
  std::string url;
  url.reserve(urlTemplate.size() + 16);
  for (std::size_t i = 0; i < urlTemplate.size(); ++i) {
    const std::string_view rest = urlTemplate.substr(i);
    if (rest.starts_with("{z}")) {
      url += std::to_string(tile.zoom);
    } else if (rest.starts_with("{x}")) {
      url += std::to_string(tile.x);
    } else if (rest.starts_with("{y}")) {
      url += std::to_string(tile.y);
    } else {
      url += urlTemplate[i];
      continue;
    }
    // Together with the loop's ++i this skips the three characters of the placeholder: "{z}/{x}"
    // at zoom 3 and x 5 gives "3/5".
    i += 2;
  }
  return url;
}

}  // namespace poi::map
