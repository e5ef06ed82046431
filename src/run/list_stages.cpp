/*
 * Builds the list stages from the settings and tests each record against the filters, place
 * filters before --where conditions, giving the first option that drops it.
 */
#include "run/list_stages.h"

namespace poi {

ListStages::ListStages(const RunSettings& settings) {
  for (const std::string& text : settings.where) where_.push_back(WhereCondition::Parse(text));
  if (settings.box) placeFilters_.push_back(MakeBoxFilter(*settings.box));
  if (settings.nearby) placeFilters_.push_back(MakeNearFilter(*settings.nearby));
  if (!settings.withinPath.empty()) placeFilters_.push_back(LoadWithinFilter(settings.withinPath));
  if (settings.dedupe) deduplicator_ = std::make_unique<Deduplicator>(*settings.dedupe);
  if (!settings.sortKeys.empty()) sorter_ = std::make_unique<RecordSorter>(settings.sortKeys, settings.memoryBudget);
  // Positions in degrees are needed only by place filters, deduplication or sorting; --where
  // conditions test properties alone.
  needsDegrees_ = !placeFilters_.empty() || deduplicator_ || sorter_;
}

std::optional<std::string> ListStages::FilterReason(const PoiRecord& record, double lon, double lat) const {
  for (const auto& f : placeFilters_) {
    // The first filter that refuses names the reason; later filters are not asked.
    if (!f->Keeps(lon, lat)) return std::string(f->option());
  }
  for (const WhereCondition& w : where_) {
    if (!w.Holds(record)) return "--where " + std::string(w.text());
  }
  return std::nullopt;
}

}  // namespace poi
