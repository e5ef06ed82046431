#pragma once
// Duplicates: a record that lies within a distance of an earlier record
// that was kept, and has the same name, is dropped; the first one wins.
//
// Names compare folded: case folded, accents stripped, ß as ss, and every
// blank (any Unicode white space) removed, so that "Café Central",
// "CAFE CENTRAL" and "Cafe  central" are one name, and so are "Bad Honnef"
// and "BadHonnef". Two empty names are the same name.
//
// The index of kept records holds 16 bytes for each: the position in 32-bit
// fixed point (1e-7 degrees, about a centimetre) and a 64-bit hash of the
// folded name together with its cell in a grid of cells a few times the
// distance wide. They lie in an open-addressing hash table, filled to
// between two thirds and four fifths: less than 24 bytes per kept record,
// beyond a fixed 9 KB for small lists. The grid's columns widen towards the
// poles so that a cell spans about the same metres everywhere; a query
// looks at every cell that the distance reaches, across the 180th meridian
// and across a pole. The distance itself is the ellipsoid's
// (EllipsoidDistance), and a record at exactly the distance is a duplicate.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "poi/poi_record.h"
#include "poi/text_fold.h"

namespace poi {

struct DedupeSpec {
  double metres = 0;
  bool ignoreNames = false;  // ",alle": any record within the distance is a duplicate
};

// "25", "25m", "0.5km", "25,alle". Throws OptionError.
DedupeSpec ParseDedupe(std::string_view text);

class Deduplicator {
 public:
  explicit Deduplicator(const DedupeSpec& spec);

  // True when the record at lon/lat (degrees) lies within the distance of
  // an earlier kept record with the same folded name (or of any, with
  // ignoreNames); otherwise it is kept and remembered. A record without a
  // position on the earth (not a number, a latitude beyond ±90) is kept and
  // not remembered: nothing can be near it.
  bool IsDuplicate(const PoiRecord& record, double lon, double lat);

  // The bytes the index takes, for the benchmark.
  std::size_t memoryBytes() const;
  // How many records were kept and remembered.
  std::size_t keptCount() const { return kept_; }

 private:
  // A kept record: its position, and the hash of its cell and folded name
  // that places it in the table. Two records of one cell with one name have
  // the same hash; growing the table needs nothing else.
  struct Entry {
    std::int32_t lat;  // 1e-7 degrees; kEmpty marks a free slot
    std::int32_t lon;
    std::uint64_t hash;
  };
  static_assert(sizeof(Entry) == 16);

  // The table is split by the top bits of the slot hash, so that growing
  // it copies one shard at a time, not the whole index.
  static constexpr int kShardBits = 6;
  struct Shard {
    std::unique_ptr<Entry[]> entries;
    std::uint32_t capacity = 0;
    std::uint32_t size = 0;
  };
  // Where the records of one cell and name begin.
  struct Probe {
    const Shard* shard;
    std::uint32_t home;
    std::uint64_t hash;
  };

  std::uint64_t NameHash(const PoiRecord& record);
  std::int64_t RowOf(double lat) const;
  std::uint32_t ColumnsOf(std::int64_t row) const;
  std::uint64_t CellOf(std::int32_t lat, std::int32_t lon) const;
  static std::uint32_t HomeOf(std::uint64_t hash, const Shard& shard);
  bool FoundFrom(const Probe& probe, std::int32_t lat, std::int32_t lon) const;
  void Insert(const Entry& entry);
  void Grow(Shard& shard);

  DedupeSpec spec_;
  double cellDegrees_;    // a row's height, and about a column's width at the equator
  std::int64_t rows_;
  double reachDegrees_;   // how far in latitude a duplicate can lie, generously
  double reachRadians_;   // the same as an angle on the sphere, for longitudes
  double sinReach_;
  std::array<Shard, std::size_t{1} << kShardBits> shards_;
  std::size_t kept_ = 0;
  std::vector<Probe> probes_;
  TextFolder folder_;
  std::string name_;
};

}  // namespace poi
