/*
 * Appends one point to MapPoints. Every call counts the record and its two out-of-range tests.
 * Only a finite position within the 32-bit range is stored, in the next slot of a block that is
 * allocated the first time it is needed.
 */
#include "app/map/map_points.h"

#include <cmath>

namespace poi::map {
namespace {

// (2^31 − 1) × 1e-7 is about 214.7 degrees, the largest magnitude whose lround in 1e-7 units still
// fits an int32_t.
constexpr double kLimit = 2147483647.0 * kPointUnit;

bool Outside(double lon, double lat) { return !(std::fabs(lon) <= 180 && std::fabs(lat) <= 90); }

}  // namespace

MapPoints::MapPoints() : blocks_(std::make_unique<std::unique_ptr<MapPoint[]>[]>(kMaxBlocks)) {}

MapPoints::~MapPoints() = default;

void MapPoints::Append(double lon, double lat, std::uint64_t record) {
  // A load and a separate store, not fetch_add, is enough because only one thread appends; readers
  // only load.
  records_.store(records_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (Outside(lon, lat)) outside_.store(outside_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  if (Outside(lat, lon)) {
    outsideSwapped_.store(outsideSwapped_.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  // NaN fails both comparisons.
  if (!(std::fabs(lon) <= kLimit && std::fabs(lat) <= kLimit)) return;
  const std::uint64_t block = size_ >> kBlockBits;
  // Past 2^16 blocks of 2^16 points the point is dropped, though it has already been counted
  // above.
  if (block >= kMaxBlocks) return;
  if (!blocks_[block]) blocks_[block] = std::make_unique_for_overwrite<MapPoint[]>(kBlockSize);
  blocks_[block][size_ & kBlockMask] = {static_cast<std::int32_t>(std::lround(lon / kPointUnit)),
                                        static_cast<std::int32_t>(std::lround(lat / kPointUnit)), record};
  ++size_;
}

}  // namespace poi::map
