#include "app/map/polyline_simplify.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace poi::map {
namespace {

// Squared, as only comparisons are made: no square root in the inner loop.
double SquaredDistanceToSegment(QPointF p, QPointF a, QPointF b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  const double t = length2 == 0 ? 0.0 : std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0);
  const QPointF off = p - (a + t * ab);
  return QPointF::dotProduct(off, off);
}

}  // namespace

QPolygonF SimplifyPolyline(const QPolygonF& line, double tolerance) {
  const qsizetype n = line.size();
  if (n <= 2) return line;
  std::vector<bool> keep(static_cast<std::size_t>(n), false);
  keep.front() = keep.back() = true;
  // Ranges still to look at; a stack rather than recursion, as a coast
  // has tens of thousands of points.
  std::vector<std::pair<qsizetype, qsizetype>> ranges;
  if (line.front() == line.back()) {
    // A ring's chord from its start to its end has no length: it is split
    // at its point farthest from the start first.
    const auto fromStart = [&line](qsizetype i) { return SquaredDistanceToSegment(line[i], line[0], line[0]); };
    qsizetype farthest = 1;
    for (qsizetype i = 2; i < n - 1; ++i) {
      if (fromStart(i) > fromStart(farthest)) farthest = i;
    }
    keep[static_cast<std::size_t>(farthest)] = true;
    ranges = {{0, farthest}, {farthest, n - 1}};
  } else {
    ranges = {{0, n - 1}};
  }
  while (!ranges.empty()) {
    const auto [first, last] = ranges.back();
    ranges.pop_back();
    qsizetype worst = -1;
    double worstDistance = tolerance * tolerance;
    for (qsizetype i = first + 1; i < last; ++i) {
      const double d = SquaredDistanceToSegment(line[i], line[first], line[last]);
      if (d > worstDistance) {
        worst = i;
        worstDistance = d;
      }
    }
    if (worst >= 0) {
      keep[static_cast<std::size_t>(worst)] = true;
      ranges.emplace_back(first, worst);
      ranges.emplace_back(worst, last);
    }
  }
  QPolygonF result;
  for (qsizetype i = 0; i < n; ++i) {
    if (keep[static_cast<std::size_t>(i)]) result.append(line[i]);
  }
  return result;
}

}  // namespace poi::map
