#include "lists/polygon_set.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace poi {
namespace {

constexpr double kEps = PolygonSet::kBorderTolerance;

// Whether (x, y) lies on the edge, within the tolerance. The box test first:
// it turns away nearly every edge of a strip.
bool OnEdge(double x1, double y1, double x2, double y2, double x, double y) {
  if (x < std::min(x1, x2) - kEps || x > std::max(x1, x2) + kEps || y < std::min(y1, y2) - kEps ||
      y > std::max(y1, y2) + kEps) {
    return false;
  }
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  // |cross| / length is the distance from the line; |dx| + |dy| bounds the
  // length from above by at most a factor of √2 and needs no square root.
  const double cross = dx * (y - y1) - dy * (x - x1);
  return std::abs(cross) <= kEps * (std::abs(dx) + std::abs(dy));
}

// Parities are counted along paths that run a hair's breadth above and east
// of their corners: an edge crosses a line of latitude y when one end lies
// above it and the other does not, and a line of longitude x when one end
// lies east of it and the other does not. A path through a corner of the
// polygon so counts the two edges there once or not at all, and the counts
// along different paths agree wherever they meet.

// Whether the edge crosses the line of latitude y between the longitudes a
// and b (either way round): east of the one and not east of the other.
bool CrossesBetween(double x1, double y1, double x2, double y2, double y, double a, double b) {
  if ((y1 > y) == (y2 > y)) return false;
  const double x = x1 + (y - y1) / (y2 - y1) * (x2 - x1);
  return (x > a) != (x > b);
}

// The same for the line of longitude x between the latitudes a and b.
bool CrossesBetweenLatitudes(double x1, double y1, double x2, double y2, double x, double a, double b) {
  if ((x1 > x) == (x2 > x)) return false;
  const double y = y1 + (x - x1) / (x2 - x1) * (y2 - y1);
  return (y > a) != (y > b);
}

}  // namespace

void PolygonSet::StartPolygon() { ++polygons_; }

bool PolygonSet::AddRing(const std::vector<LonLat>& corners) {
  if (polygons_ == 0) StartPolygon();
  // The corners that count: none repeated right away, and no closing one.
  std::size_t first = edges_.size();
  std::size_t count = 0;
  LonLat start{}, last{};
  for (const LonLat& c : corners) {
    if (count > 0 && c.lon == last.lon && c.lat == last.lat) continue;
    if (count == 0) {
      start = c;
    } else {
      edges_.push_back({last.lon, last.lat, c.lon, c.lat, polygons_ - 1});
    }
    last = c;
    ++count;
  }
  if (count > 1 && last.lon == start.lon && last.lat == start.lat) --count;
  if (count < 3) {
    edges_.resize(first);
    return false;
  }
  if (last.lon != start.lon || last.lat != start.lat) {
    edges_.push_back({last.lon, last.lat, start.lon, start.lat, polygons_ - 1});
  }
  return true;
}

std::size_t PolygonSet::StripOf(double y) const {
  const double at = std::floor((y - minY_) * stripsPerDegree_);
  if (!(at > 0)) return 0;
  return at >= static_cast<double>(strips_.size()) ? strips_.size() - 1 : static_cast<std::size_t>(at);
}

std::size_t PolygonSet::CellOf(const Strip& strip, double x) {
  const double at = std::floor((x - strip.west) * strip.cellsPerDegree);
  if (!(at > 0)) return 0;
  return at >= static_cast<double>(strip.cellCount) ? strip.cellCount - 1 : static_cast<std::size_t>(at);
}

std::size_t PolygonSet::EntriesFor(std::size_t strips) const {
  const double height = maxY_ - minY_;
  const double perDegree = height > 0 ? static_cast<double>(strips) / height : 0;
  const double last = static_cast<double>(strips - 1);
  std::size_t total = 0;
  for (const Edge& e : edges_) {
    const double low = std::floor((std::min(e.y1, e.y2) - kEps - minY_) * perDegree);
    const double high = std::floor((std::max(e.y1, e.y2) + kEps - minY_) * perDegree);
    total += static_cast<std::size_t>(std::clamp(high, 0.0, last) - std::clamp(low, 0.0, last)) + 1;
  }
  return total;
}

void PolygonSet::Finish() {
  strips_.clear();
  cellStart_.assign(1, {0, 0});
  cellEdges_.clear();
  cellOdd_.clear();
  if (edges_.empty()) return;
  minX_ = maxX_ = edges_[0].x1;
  minY_ = maxY_ = edges_[0].y1;
  for (const Edge& e : edges_) {
    minX_ = std::min({minX_, e.x1, e.x2});
    maxX_ = std::max({maxX_, e.x1, e.x2});
    minY_ = std::min({minY_, e.y1, e.y2});
    maxY_ = std::max({maxY_, e.y1, e.y2});
  }
  // A strip for every 32 edges: few strips, so that the index of strips is
  // small and stays in the cache however the points jump about. Edges that
  // run far north or south lie in many strips; fewer strips keep the index
  // within a few entries per edge for any shape, such as a star of long
  // spikes.
  const std::size_t budget = 8 * edges_.size() + 1024;
  std::size_t strips = std::clamp<std::size_t>(edges_.size() / 32, 1, std::size_t{1} << 20);
  if (maxY_ == minY_) strips = 1;
  while (strips > 1 && EntriesFor(strips) > budget) strips /= 2;
  strips_.resize(strips);
  stripsPerDegree_ = maxY_ > minY_ ? static_cast<double>(strips) / (maxY_ - minY_) : 0;

  // Edges in the order of their polygons, and within a polygon from south
  // to north: the edges of a cell lie close together in memory, so that a
  // test of a point anywhere reads few lines of cache.
  std::stable_sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) {
    if (a.polygon != b.polygon) return a.polygon < b.polygon;
    return std::min(a.y1, a.y2) < std::min(b.y1, b.y2);
  });

  // The edges of each strip, counted first, then filled: each strip lists
  // them in the order of their polygons, and so will each cell.
  std::vector<std::uint32_t> start(strips + 1, 0);
  for (const Edge& e : edges_) {
    const std::size_t low = StripOf(std::min(e.y1, e.y2) - kEps);
    const std::size_t high = StripOf(std::max(e.y1, e.y2) + kEps);
    for (std::size_t s = low; s <= high; ++s) ++start[s + 1];
  }
  for (std::size_t s = 0; s < strips; ++s) start[s + 1] += start[s];
  std::vector<std::uint32_t> entries(start[strips]);
  {
    std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < edges_.size(); ++i) {
      const Edge& e = edges_[i];
      const std::size_t low = StripOf(std::min(e.y1, e.y2) - kEps);
      const std::size_t high = StripOf(std::max(e.y1, e.y2) + kEps);
      for (std::size_t s = low; s <= high; ++s) entries[next[s]++] = static_cast<std::uint32_t>(i);
    }
  }
  std::vector<std::uint32_t> stripEdges;
  for (std::size_t s = 0; s < strips; ++s) {
    stripEdges.assign(entries.begin() + start[s], entries.begin() + start[s + 1]);
    BuildCells(s, stripEdges);
  }
}

double PolygonSet::EastOf(const Strip& strip, std::size_t cell) {
  return cell + 1 >= strip.cellCount ? strip.east : strip.west + static_cast<double>(cell + 1) / strip.cellsPerDegree;
}

void PolygonSet::BuildCells(std::size_t s, const std::vector<std::uint32_t>& edges) {
  // The latitudes of the strip's points: those that StripOf() puts there,
  // give or take the rounding, which the tolerance covers many times over.
  const bool first = s == 0;
  const bool last = s + 1 == strips_.size();
  const double low = first ? minY_ - kEps : minY_ + static_cast<double>(s) / stripsPerDegree_;
  const double high = last ? maxY_ + kEps : minY_ + static_cast<double>(s + 1) / stripsPerDegree_;

  // The longitudes of what of each edge lies in the strip, with twice the
  // tolerance either side.
  const std::size_t count = edges.size();
  std::vector<std::pair<double, double>> parts(count);
  double west = 0, east = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Edge& e = edges_[edges[i]];
    const double dy = e.y2 - e.y1;
    double t1 = 0, t2 = 1;
    if (dy != 0) {
      t1 = std::clamp((low - 2 * kEps - e.y1) / dy, 0.0, 1.0);
      t2 = std::clamp((high + 2 * kEps - e.y1) / dy, 0.0, 1.0);
    }
    const double xa = e.x1 + t1 * (e.x2 - e.x1);
    const double xb = e.x1 + t2 * (e.x2 - e.x1);
    parts[i] = {std::min(xa, xb) - 2 * kEps, std::max(xa, xb) + 2 * kEps};
    west = i == 0 ? parts[i].first : std::min(west, parts[i].first);
    east = i == 0 ? parts[i].second : std::max(east, parts[i].second);
  }

  // A cell for every two edges: a point tests the edges that reach into its
  // cell, and only those. Edges that run far east or west lie in many
  // cells; fewer cells keep the index within a few entries per edge.
  Strip& strip = strips_[s];
  strip.low = low;
  strip.west = west;
  strip.east = east;
  strip.firstCell = static_cast<std::uint32_t>(cellStart_.size() - 1);
  std::size_t cells = std::clamp<std::size_t>(count / 2, 1, 4096);
  if (!(east > west)) cells = 1;
  for (;; cells /= 2) {
    strip.cellCount = static_cast<std::uint32_t>(cells);
    strip.cellsPerDegree = cells > 1 ? static_cast<double>(cells) / (east - west) : 0;
    if (cells == 1) break;
    std::size_t entries = 0;
    for (const auto& [partWest, partEast] : parts) entries += CellOf(strip, partEast) - CellOf(strip, partWest) + 1;
    if (entries <= 8 * count + 64) break;
  }

  std::vector<std::size_t> from(count), to(count);
  std::vector<std::uint32_t> next(cells + 1, 0);
  for (std::size_t i = 0; i < count; ++i) {
    from[i] = CellOf(strip, parts[i].first);
    to[i] = CellOf(strip, parts[i].second);
    for (std::size_t c = from[i]; c <= to[i]; ++c) ++next[c + 1];
  }
  next[0] = static_cast<std::uint32_t>(cellEdges_.size());
  for (std::size_t c = 0; c < cells; ++c) next[c + 1] += next[c];
  cellEdges_.resize(next[cells]);
  const std::size_t base = cellStart_.size() - 1;
  for (std::size_t c = 1; c <= cells; ++c) cellStart_.push_back({next[c], 0});
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = from[i]; c <= to[i]; ++c) cellEdges_[next[c]++] = edges[i];
  }

  // Where each cell's south-east corner lies: inside the polygons whose
  // edges cross the strip's southern line east of it an odd number of
  // times. Every edge that crosses that line is one of the strip's.
  std::vector<std::pair<double, std::uint32_t>> crossings;
  for (const std::uint32_t i : edges) {
    const Edge& e = edges_[i];
    if ((e.y1 > low) == (e.y2 > low)) continue;
    crossings.emplace_back(e.x1 + (low - e.y1) / (e.y2 - e.y1) * (e.x2 - e.x1), e.polygon);
  }
  std::sort(crossings.begin(), crossings.end());
  std::vector<std::uint32_t> odd;
  auto toggle = [&odd](std::uint32_t polygon) {
    const auto at = std::lower_bound(odd.begin(), odd.end(), polygon);
    if (at != odd.end() && *at == polygon) {
      odd.erase(at);
    } else {
      odd.insert(at, polygon);
    }
  };
  for (const auto& crossing : crossings) toggle(crossing.second);
  std::size_t passed = 0;
  for (std::size_t c = 0; c < cells; ++c) {
    const double cornerX = EastOf(strip, c);
    for (; passed < crossings.size() && !(crossings[passed].first > cornerX); ++passed) {
      toggle(crossings[passed].second);
    }
    cellOdd_.insert(cellOdd_.end(), odd.begin(), odd.end());
    cellStart_[base + c + 1].odd = static_cast<std::uint32_t>(cellOdd_.size());
  }
}

bool PolygonSet::ContainsInPlane(double x, double y) const {
  if (!(x >= minX_ - kEps && x <= maxX_ + kEps)) return false;
  const Strip& strip = strips_[StripOf(y)];
  const std::size_t cell = CellOf(strip, x);
  const double cornerX = EastOf(strip, cell);
  const double cornerY = strip.low;
  std::uint32_t i = cellStart_[strip.firstCell + cell].edges;
  const std::uint32_t edgesEnd = cellStart_[strip.firstCell + cell + 1].edges;
  std::uint32_t k = cellStart_[strip.firstCell + cell].odd;
  const std::uint32_t oddEnd = cellStart_[strip.firstCell + cell + 1].odd;
  // Polygon by polygon, in ascending order: where the cell's corner lies,
  // changed by the edges that the path from the corner north to the point's
  // latitude and then west to the point crosses. Every such edge reaches
  // into the cell.
  while (i < edgesEnd || k < oddEnd) {
    std::uint32_t polygon = i < edgesEnd ? edges_[cellEdges_[i]].polygon : UINT32_MAX;
    bool inside = false;
    if (k < oddEnd && cellOdd_[k] <= polygon) {
      polygon = cellOdd_[k++];
      inside = true;
    }
    for (; i < edgesEnd; ++i) {
      const Edge& e = edges_[cellEdges_[i]];
      if (e.polygon != polygon) break;
      if (OnEdge(e.x1, e.y1, e.x2, e.y2, x, y)) return true;
      if (CrossesBetweenLatitudes(e.x1, e.y1, e.x2, e.y2, cornerX, cornerY, y)) inside = !inside;
      if (CrossesBetween(e.x1, e.y1, e.x2, e.y2, y, x, cornerX)) inside = !inside;
    }
    if (inside) return true;
  }
  return false;
}

bool PolygonSet::Contains(double lon, double lat) const {
  if (strips_.empty() || !(lat >= minY_ - kEps && lat <= maxY_ + kEps)) return false;
  if (ContainsInPlane(lon, lat)) return true;
  // A polygon that goes on beyond 180° (Fiji, Chukotka) holds points of the
  // other side as well.
  if (maxX_ > 180 && ContainsInPlane(lon + 360, lat)) return true;
  if (minX_ < -180 && ContainsInPlane(lon - 360, lat)) return true;
  return false;
}

}  // namespace poi
