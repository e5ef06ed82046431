#pragma once
// The stages that make one list of what the inputs hold: filters by place
// and by property, then duplicates, then sorting. Each filter takes one
// record and keeps or drops it; only sorting needs to see them all, and it
// spills to scratch files beyond its memory budget.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/deduplicator.h"
#include "lists/place_filter.h"
#include "lists/record_sorter.h"
#include "lists/where_filter.h"
#include "poi/poi_record.h"
#include "run/run_settings.h"

namespace poi {

class ListStages {
 public:
  // Reads the polygons of --within; an unreadable file is a PoiError.
  explicit ListStages(const RunSettings& settings);

  // Whether any stage needs the record's position in degrees.
  bool needsDegrees() const { return needsDegrees_; }
  bool sorting() const { return sorter_ != nullptr; }

  // The option that drops the record (for poi:grund), or nullopt where it
  // passes every filter. Positions are degrees.
  std::optional<std::string> FilterReason(const PoiRecord& record, double lon, double lat) const;
  // True for a duplicate of a record kept before; remembers a kept one.
  bool IsDuplicate(const PoiRecord& record, double lon, double lat) {
    return deduplicator_ && deduplicator_->IsDuplicate(record, lon, lat);
  }

  RecordSorter& sorter() { return *sorter_; }

 private:
  std::vector<std::unique_ptr<PlaceFilter>> placeFilters_;
  std::vector<WhereCondition> where_;
  std::unique_ptr<Deduplicator> deduplicator_;
  std::unique_ptr<RecordSorter> sorter_;
  bool needsDegrees_ = false;
};

// The value of poi:grund for a record that --dedupe dropped.
inline constexpr std::string_view kDedupeReason = "--dedupe";
// ... and for one that --region dropped.
inline constexpr std::string_view kRegionReason = "--region germany";
// The property that names, in the file of --dropped, what dropped a record.
inline constexpr std::string_view kReasonKey = "poi:grund";

}  // namespace poi
