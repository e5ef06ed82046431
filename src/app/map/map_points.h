#pragma once
// The points of a map: 16 bytes each, the position in 1e-7 degrees and the
// record's number, so that ten million points stay within 160 MB. The
// details of a record are read back from its file when asked for.
//
// One thread appends, any other reads what has been published so far: the
// points live in blocks that never move, and a count published with
// release order says how many are complete.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace poi::map {

struct MapPoint {
  std::int32_t lon;  // 1e-7 degrees
  std::int32_t lat;  // 1e-7 degrees
  // The record's number among the source's records, from 1.
  std::uint64_t record;
};
static_assert(sizeof(MapPoint) == 16);

constexpr double kPointUnit = 1e-7;

class MapPoints {
 public:
  MapPoints();
  ~MapPoints();
  MapPoints(const MapPoints&) = delete;
  MapPoints& operator=(const MapPoints&) = delete;

  // The appending thread. A position that is no number, or beyond what
  // 1e-7 degrees in 32 bits hold (±214°), cannot be drawn: it is counted
  // as outside and not kept.
  void Append(double lon, double lat, std::uint64_t record);
  // Makes what was appended visible to readers.
  void Publish() { published_.store(size_, std::memory_order_release); }

  // Readers.
  std::uint64_t size() const { return published_.load(std::memory_order_acquire); }
  const MapPoint& operator[](std::uint64_t i) const { return blocks_[i >> kBlockBits][i & kBlockMask]; }
  // Calls f for each published point, block by block.
  template <class F>
  void ForEach(F&& f) const {
    const std::uint64_t n = size();
    for (std::uint64_t block = 0; block * kBlockSize < n; ++block) {
      const MapPoint* p = blocks_[block].get();
      const std::uint64_t count = std::min<std::uint64_t>(kBlockSize, n - block * kBlockSize);
      for (std::uint64_t i = 0; i < count; ++i) f(p[i]);
    }
  }
  // Records appended, whether kept or not, and those whose position lies
  // outside ±180°/±90° (the map's hint at Mercator metres or swapped
  // coordinates), as of the last Publish.
  std::uint64_t records() const { return records_.load(std::memory_order_acquire); }
  std::uint64_t outside() const { return outside_.load(std::memory_order_acquire); }
  // The same with longitude and latitude swapped.
  std::uint64_t outsideSwapped() const { return outsideSwapped_.load(std::memory_order_acquire); }

 private:
  static constexpr int kBlockBits = 16;
  static constexpr std::uint64_t kBlockSize = std::uint64_t{1} << kBlockBits;
  static constexpr std::uint64_t kBlockMask = kBlockSize - 1;
  // 2^16 blocks of 2^16 points: more than a 32-bit record count needs.
  static constexpr std::size_t kMaxBlocks = std::size_t{1} << 16;

  std::unique_ptr<std::unique_ptr<MapPoint[]>[]> blocks_;
  std::uint64_t size_ = 0;
  std::atomic<std::uint64_t> published_{0};
  std::atomic<std::uint64_t> records_{0};
  std::atomic<std::uint64_t> outside_{0};
  std::atomic<std::uint64_t> outsideSwapped_{0};
};

}  // namespace poi::map
