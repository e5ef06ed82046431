/*
 * Counts and reports two kinds of loss for RunNotes: properties that an output format drops, and
 * objects left out because no option asked for them. DropProperties tallies each key in
 * droppedKeys_, up to kMaxDroppedKeys distinct keys. ReportDroppedProperties later turns that
 * tally into one warning. ReportUntaken groups the untaken_ kinds by their option into sentences
 * and then clears the list.
 */
#include "formats/run_notes.h"

#include <algorithm>
#include <vector>

namespace poi {

void RunNotes::DropProperties(const PoiRecord& record, std::string_view formatName) {
  const std::size_t count = record.propertyCount();
  if (count == 0) return;
  if (strict_) {
    std::string keys;
    for (std::size_t i = 0; i < count; ++i) keys.append(i ? ", " : "").append(record.property(i).key);
    // Under strictness the first record with any property throws at once, listing all its keys
    // (e.g. "name, ele"), and nothing is counted.
    throw WarningError(Warning::DroppedProperties, std::string(formatName) +
                                                       " nimmt keine Eigenschaften auf; der Datensatz hat " + keys);
  }
  // Only the first format's name is kept, and the final warning names it.
  if (droppedFormat_.empty()) droppedFormat_ = formatName;
  droppedProperties_ += count;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view key = record.property(i).key;
    auto it = droppedKeys_.find(std::string(key));
    if (it != droppedKeys_.end()) {
      ++it->second;
    } else if (droppedKeys_.size() < kMaxDroppedKeys) {
      droppedKeys_.emplace(key, 1);
    } else {
      // This counts occurrences of keys that could not be stored, not distinct keys; the report
      // only checks whether it is nonzero.
      ++otherDroppedKeys_;
    }
  }
}

void RunNotes::ReportDroppedProperties() {
  if (droppedKeys_.empty()) return;
  std::vector<std::pair<std::string_view, std::uint64_t>> keys(droppedKeys_.begin(), droppedKeys_.end());
  // The most frequent first; among equals, in the order of their names, so
  // that the text is the same from run to run.
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  constexpr std::size_t kNamed = 10;
  std::string text = droppedFormat_ + " nimmt keine Eigenschaften auf; ausgelassen: ";
  for (std::size_t i = 0; i < keys.size() && i < kNamed; ++i) {
    text.append(i ? ", " : "").append(keys[i].first).append(" (").append(std::to_string(keys[i].second)).append(")");
  }
  // Each key past the ten named counts once, and all unstored keys together count once more: 12
  // stored keys plus some unstored ones give 2 + 1 = 3 "weitere Schlüssel".
  const std::uint64_t more = (keys.size() > kNamed ? keys.size() - kNamed : 0) + (otherDroppedKeys_ > 0 ? 1 : 0);
  if (more > 0) {
    text.append(" und ").append(std::to_string(more)).append(more == 1 ? " weiterer Schlüssel"
                                                                          : " weitere Schlüssel");
  }
  Warn(Warning::DroppedProperties, [&text] { return text; });
}

void RunNotes::ReportUntaken() {
  if (untaken_.empty()) return;
  std::string text;
  for (std::size_t i = 0; i < untaken_.size(); ++i) {
    const UntakenKind& kind = *untaken_[i].first;
    // Kinds of one option form one sentence, in the order first met.
    bool seen = false;
    // An option already seen at an earlier index has had its sentence written, so this index is
    // skipped.
    for (std::size_t j = 0; j < i; ++j) seen = seen || untaken_[j].first->option == kind.option;
    if (seen) continue;
    if (!text.empty()) text.append("; ");
    bool first = true;
    for (std::size_t j = i; j < untaken_.size(); ++j) {
      const auto& [other, count] = untaken_[j];
      if (other->option != kind.option) continue;
      text.append(first ? "" : ", ").append(std::to_string(count)).append(" ").append(count == 1 ? other->one
                                                                                                 : other->many);
      first = false;
    }
    text.append(" übersprungen, ").append(kind.option).append(" nimmt sie");
  }
  // The list is cleared before Warn, so it is empty even when Warn throws under strictness.
  untaken_.clear();
  Warn(Warning::UntakenObjects, [&text] { return text; });
}

}  // namespace poi
