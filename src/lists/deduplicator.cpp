#include "lists/deduplicator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "geo/geodesic.h"
#include "lists/list_values.h"
#include "poi/text_encoding.h"

namespace poi {
namespace {

constexpr std::string_view kOption = "--dedupe";
constexpr std::string_view kShape = "Meter, etwa 25, 25m oder 0.5km, mit ,alle ohne Blick auf die Namen";
constexpr std::string_view kAnyName = "alle";

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
// The smallest radius of curvature of WGS 84, a(1 - e^2), along the
// meridian at the equator: no degree of latitude is shorter than this
// radius makes it, so a bound in degrees worked out on it is never short.
constexpr double kLeastRadius = 6335439.327;
constexpr double kLeastMetresPerDegree = kLeastRadius * kRadiansPerDegree;
// The reach of a query is widened by this factor, for the difference
// between the sphere the bounds are worked out on and the ellipsoid.
constexpr double kReachMargin = 1.02;
// The fixed point of the stored positions, and what rounding to it can
// move a position by, in degrees.
constexpr double kFixedPerDegree = 1e7;
constexpr double kFixedSlop = 2 / kFixedPerDegree;
// A cell is no smaller than about a metre, so that even a distance of 0
// leaves a grid of sensible size.
constexpr double kLeastCellDegrees = 1e-5;

constexpr std::int32_t kEmpty = std::numeric_limits<std::int32_t>::min();

// The cosine of each tenth of a degree from 0° to 90°. Taken at the next
// tenth towards the pole, it is never larger than the cosine of the
// latitude itself: the bounds it gives are never short, and they cost no
// call of cos(). The last tenth before a pole, where a tenth is a large
// share of the cosine, takes the cosine itself.
const std::array<double, 901>& TenthCosines() {
  static const std::array<double, 901> table = [] {
    std::array<double, 901> t{};
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = std::cos(static_cast<double>(i) / 10 * kRadiansPerDegree);
    t.back() = 0;
    return t;
  }();
  return table;
}

// cos(latitude) or a little less, for |latitude| <= 90 and beyond.
double CosineAtMost(double absLatitude) {
  const double tenth = std::ceil(absLatitude * 10);
  if (tenth < 900) return TenthCosines()[static_cast<std::size_t>(tenth)];
  return absLatitude < 90 ? std::cos(absLatitude * kRadiansPerDegree) : 0;
}

// The finaliser of splitmix64: every bit of the input moves every bit of
// the output.
std::uint64_t Mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9u;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBu;
  x ^= x >> 31;
  return x;
}

// A 64-bit hash of a text, eight bytes at a step: two different names meet
// in one hash with a chance of about 2^-64.
std::uint64_t HashBytes(std::string_view text) {
  std::uint64_t h = Mix64(0x9E3779B97F4A7C15u ^ text.size());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    h = Mix64(h ^ word);
  }
  std::uint64_t tail = 0;
  if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
  return Mix64(h ^ tail);
}

std::uint64_t SlotHash(std::uint64_t cell, std::uint64_t name) {
  return Mix64(cell * 0x9E3779B97F4A7C15u ^ name);
}

// Unicode's white space beyond ASCII, as folding leaves it.
bool IsBlank(char32_t c) {
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

double DegreesOf(std::int32_t fixed) { return fixed / kFixedPerDegree; }

}  // namespace

DedupeSpec ParseDedupe(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return {ParseDistance(kOption, text), false};
  if (text.substr(comma + 1) != kAnyName) throw WrongValue(kOption, text, kShape);
  try {
    return {ParseDistance(kOption, text.substr(0, comma)), true};
  } catch (const OptionError&) {
    throw WrongValue(kOption, text, kShape);
  }
}

Deduplicator::Deduplicator(const DedupeSpec& spec) : spec_(spec) {
  const double metres = std::max(0.0, spec.metres);
  spec_.metres = metres;
  reachDegrees_ = metres * kReachMargin / kLeastMetresPerDegree + kFixedSlop;
  reachRadians_ = metres * kReachMargin / kLeastRadius + kFixedSlop * kRadiansPerDegree;
  sinReach_ = std::sin(std::min(reachRadians_, std::numbers::pi / 2));
  // With names, a cell's records are spread over the table by their name,
  // so that large cells cost nothing, and a query of cells four times the
  // reach looks at about 1.5 rows and 1.5 columns. Without them, every kept
  // record of a cell lies in one run of entries: cells twice the reach hold
  // fewer, and a query looks at about 2 by 2.
  const double cellsPerReach = spec_.ignoreNames ? 2 : 4;
  cellDegrees_ = std::clamp(cellsPerReach * reachDegrees_, kLeastCellDegrees, 180.0);
  rows_ = static_cast<std::int64_t>(std::ceil(180 / cellDegrees_));
}

std::uint64_t Deduplicator::NameHash(const PoiRecord& record) {
  const std::string_view folded = folder_.Fold(record.text(TextField::Name), true);
  name_.clear();
  for (std::size_t i = 0; i < folded.size();) {
    const char c = folded[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      if (!IsAsciiBlank(c)) name_.push_back(c);
      ++i;
      continue;
    }
    char32_t code = 0;
    const std::size_t n = DecodeUtf8Char(folded, i, code);
    if (n == 0) {
      // Not UTF-8: the byte stands for itself.
      name_.push_back(c);
      ++i;
      continue;
    }
    if (!IsBlank(code)) name_.append(folded.substr(i, n));
    i += n;
  }
  return HashBytes(name_);
}

std::int64_t Deduplicator::RowOf(double lat) const {
  const double row = std::floor((lat + 90) / cellDegrees_);
  if (!(row > 0)) return 0;
  return std::min(static_cast<std::int64_t>(row), rows_ - 1);
}

std::uint32_t Deduplicator::ColumnsOf(std::int64_t row) const {
  // As many columns as make each one at least a cell wide at the row's
  // poleward edge; the rows at the poles have a single column.
  const double lower = -90 + static_cast<double>(row) * cellDegrees_;
  const double upper = std::min(90.0, lower + cellDegrees_);
  const double poleward = std::max(std::fabs(lower), std::fabs(upper));
  const double columns = std::floor(360 * CosineAtMost(poleward) / cellDegrees_);
  return columns >= 1 ? static_cast<std::uint32_t>(columns) : 1;
}

std::uint64_t Deduplicator::CellOf(std::int32_t lat, std::int32_t lon) const {
  const std::int64_t row = RowOf(DegreesOf(lat));
  const std::uint32_t columns = ColumnsOf(row);
  const double column = std::floor((DegreesOf(lon) + 180) / 360 * columns);
  const std::uint32_t c = column > 0 ? std::min(static_cast<std::uint32_t>(column), columns - 1) : 0;
  return static_cast<std::uint64_t>(row) << 32 | c;
}

bool Deduplicator::FoundFrom(const Probe& probe, std::int32_t lat, std::int32_t lon) const {
  const Shard& shard = *probe.shard;
  // Every record of this cell and name lies in the run of filled entries
  // from its home slot on, and has its hash; records of other cells and
  // names in that run have another.
  for (std::uint32_t i = probe.home;;) {
    const Entry& e = shard.entries[i];
    if (e.lat == kEmpty) return false;
    if (e.hash == probe.hash &&
        EllipsoidDistance(DegreesOf(e.lon), DegreesOf(e.lat), DegreesOf(lon), DegreesOf(lat)) <= spec_.metres) {
      return true;
    }
    if (++i == shard.capacity) i = 0;
  }
}

std::uint32_t Deduplicator::HomeOf(std::uint64_t h, const Shard& shard) {
  // The low half of the hash scaled to the capacity; the top bits chose
  // the shard.
  return static_cast<std::uint32_t>(((h & 0xFFFFFFFFu) * shard.capacity) >> 32);
}

void Deduplicator::Grow(Shard& shard) {
  // A fifth more room each time: after growing, the shard is more than two
  // thirds full, so that 16 bytes a slot stay below 24 bytes a record.
  const std::uint32_t capacity = std::max<std::uint32_t>(8, shard.capacity + shard.capacity / 5);
  std::unique_ptr<Entry[]> old = std::move(shard.entries);
  const std::uint32_t oldCapacity = shard.capacity;
  shard.entries.reset(new Entry[capacity]);
  for (std::uint32_t i = 0; i < capacity; ++i) shard.entries[i].lat = kEmpty;
  shard.capacity = capacity;
  shard.size = 0;
  for (std::uint32_t i = 0; i < oldCapacity; ++i) {
    if (old[i].lat != kEmpty) Insert(old[i]);
  }
}

void Deduplicator::Insert(const Entry& entry) {
  const std::uint64_t h = entry.hash;
  Shard& shard = shards_[h >> (64 - kShardBits)];
  // At most four fifths full: the runs of filled entries stay short.
  if (std::uint64_t{shard.size + 1} * 5 > std::uint64_t{shard.capacity} * 4) Grow(shard);
  std::uint32_t i = HomeOf(h, shard);
  while (shard.entries[i].lat != kEmpty) {
    if (++i == shard.capacity) i = 0;
  }
  shard.entries[i] = entry;
  ++shard.size;
}

bool Deduplicator::IsDuplicate(const PoiRecord& record, double lon, double lat) {
  if (!std::isfinite(lon) || !(std::fabs(lat) <= 90)) return false;
  // Longitudes beyond ±180 are the same meridians again.
  double wrapped = std::fmod(lon + 180, 360);
  if (wrapped < 0) wrapped += 360;
  wrapped = std::clamp(wrapped - 180, -180.0, 180.0);
  const auto fixedLat = static_cast<std::int32_t>(std::llround(lat * kFixedPerDegree));
  const auto fixedLon = static_cast<std::int32_t>(std::llround(wrapped * kFixedPerDegree));
  const std::uint64_t name = spec_.ignoreNames ? 0 : NameHash(record);

  const double y = DegreesOf(fixedLat);
  const double x = DegreesOf(fixedLon);
  // How far in longitude a duplicate can lie: on the sphere, a circle of
  // angular radius r round a point at latitude phi spans asin(sin r / cos
  // phi) either side; taken at the latitude nearest the pole that the
  // circle reaches, which only widens it. A circle that reaches a pole, or
  // half the earth, spans every longitude.
  const double poleward = std::fabs(y) + reachDegrees_;
  const double cosine = CosineAtMost(poleward);
  const bool everyColumn = reachRadians_ >= std::numbers::pi / 2 || cosine <= sinReach_;
  const double spread = everyColumn ? 0 : std::asin(sinReach_ / cosine) / kRadiansPerDegree + kFixedSlop;
  // The home entries of all cells first, asked of the memory at once; then
  // the runs of entries from them.
  probes_.clear();
  const std::int64_t lastRow = RowOf(y + reachDegrees_);
  for (std::int64_t row = RowOf(y - reachDegrees_); row <= lastRow; ++row) {
    const std::uint32_t columns = ColumnsOf(row);
    const auto first = static_cast<std::int64_t>(std::floor((x - spread + 180) / 360 * columns));
    const auto last = static_cast<std::int64_t>(std::floor((x + spread + 180) / 360 * columns));
    const bool wholeRow = everyColumn || last - first + 1 >= columns;
    const std::int64_t from = wholeRow ? 0 : first;
    const std::int64_t to = wholeRow ? std::int64_t{columns} - 1 : last;
    for (std::int64_t c = from; c <= to; ++c) {
      // Columns beyond either end are those across the 180th meridian.
      const std::int64_t column = ((c % columns) + columns) % columns;
      const std::uint64_t cell = static_cast<std::uint64_t>(row) << 32 | static_cast<std::uint64_t>(column);
      const std::uint64_t h = SlotHash(cell, name);
      const Shard& shard = shards_[h >> (64 - kShardBits)];
      if (shard.capacity == 0) continue;
      const Probe probe{&shard, HomeOf(h, shard), h};
#if defined(__GNUC__) || defined(__clang__)
      __builtin_prefetch(&shard.entries[probe.home]);
#endif
      probes_.push_back(probe);
    }
  }
  for (const Probe& probe : probes_) {
    if (FoundFrom(probe, fixedLat, fixedLon)) return true;
  }
  Insert({fixedLat, fixedLon, SlotHash(CellOf(fixedLat, fixedLon), name)});
  ++kept_;
  return false;
}

std::size_t Deduplicator::memoryBytes() const {
  std::size_t bytes = sizeof(shards_);
  for (const Shard& shard : shards_) bytes += std::size_t{shard.capacity} * sizeof(Entry);
  return bytes;
}

}  // namespace poi
