#pragma once
// What a run has to say beyond its records: elements of the input that are
// no POI and were skipped, characters that could not be kept as they were,
// and warnings where a file would lose data or not read back. Readers and
// writers count them here; the front end reports them. Nothing is ever
// dropped or changed without a count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "poi/errors.h"
#include "poi/poi_record.h"

namespace poi {

// Each kind is reported once, the first time it happens, and counted every
// time.
enum class Warning : std::uint8_t {
  CsvLineWontReadBack,  // a text that the CSV writer cannot write so that it reads back the same
  CsvFieldCount,        // a CSV line read with other than eight fields
  DatHighByte,          // a DAT text unit above 0xFF, whose high byte is dropped
  ControlCharacter,     // a control character that a text format writes as it is
  DegreesOutOfRange,    // a Long/Lat input beyond ±180/±90: metres, perhaps
  LooksLikeUtf8,        // CSV or ASC input that seems to be UTF-8
  UnknownColumns,       // table columns that no field of the record takes
  RowFieldCount,        // a table row filled or cut to the header's width
  SkippedElement,       // an element of the input that gives no POI: a line, an area, a point without position
  DroppedProperties,    // properties that the output format cannot hold
  LateColumn,           // a property key that a table's header, written already, has no column for
  EmptyInput,           // an input that gives no POI: without a single byte, or a document without one
  UntakenObjects,       // objects of an input that an option would have taken (routes, named ways)
};
inline constexpr std::size_t kWarningCount = 13;

// A kind of object that a reader leaves out unless an option asks for it:
// its names for one and for many, and the option that would take it.
struct UntakenKind {
  std::string_view one;
  std::string_view many;
  std::string_view option;
};

// How many warnings of a kind are shown, each with its own text; the rest
// are counted. Skipped elements are named one by one up to this many.
inline constexpr std::uint64_t kShownSkippedElements = 10;

// A warning under --strict: the run ends with it as with an error.
class WarningError : public PoiError {
 public:
  WarningError(Warning kind, const std::string& text) : PoiError(text), kind_(kind) {}
  Warning kind() const noexcept { return kind_; }

 private:
  Warning kind_;
};

// Where the front end hears of the first warning of each kind.
class WarningSink {
 public:
  // text is UTF-8, like every text of the core.
  virtual void FirstWarning(Warning kind, std::string_view text) = 0;
  // A note about how the input is read, which is no warning: nothing is
  // lost, and --strict does not stop at it. The front ends show it as the
  // note that names an input's format.
  virtual void Note(std::string_view text) { static_cast<void>(text); }

 protected:
  ~WarningSink() = default;
};

class RunNotes {
 public:
  // Clears the counts; the sink and strictness stay.
  void Reset() {
    skipped_ = 0;
    replaced_ = 0;
    warnings_ = {};
    droppedProperties_ = 0;
    droppedKeys_.clear();
    otherDroppedKeys_ = 0;
    droppedFormat_.clear();
    untaken_.clear();
  }

  // An element of the input that is no POI (a line, a polygon), counted
  // without a word: for elements that are plainly no POI in any file (the
  // tracks of a GPX file read for its waypoints).
  void CountSkipped(std::uint64_t n = 1) { skipped_ += n; }
  // The same with a warning that names it (its index, its name, its line
  // where the format has lines); the first ten are shown.
  template <typename Text>
  void Skip(Text&& describe) {
    ++skipped_;
    Warn(Warning::SkippedElement, std::forward<Text>(describe));
  }
  // Objects that an option would have taken: counted without a word, and
  // named with their option in one warning when the input ends. `kind`
  // must outlive the run (a constant of the reader).
  void CountUntaken(const UntakenKind& kind, std::uint64_t n = 1) {
    skipped_ += n;
    for (auto& [k, count] : untaken_) {
      if (k == &kind) {
        count += n;
        return;
      }
    }
    untaken_.emplace_back(&kind, n);
  }
  // "2 Routen, 40 Routenpunkte übersprungen; --gpx-points nimmt sie", one
  // sentence per option; under --strict it ends the run. Clears the counts.
  void ReportUntaken();

  // A note for the front end, not counted: what a reader did that the
  // user may not expect, where nothing is lost.
  void Note(std::string_view text) {
    if (sink_ != nullptr) sink_->Note(text);
  }
  // Characters written as '?' or as their closest letters.
  void CountReplaced(std::uint64_t n) { replaced_ += n; }

  // Counts a warning. text() gives its text and is called only
  // when someone hears of it: the first time, or under strictness, where
  // the warning throws WarningError.
  template <typename Text>
  void Warn(Warning kind, Text&& text) {
    const std::uint64_t n = ++warnings_[static_cast<std::size_t>(kind)];
    if (strict_) throw WarningError(kind, text());
    const std::uint64_t shown = kind == Warning::SkippedElement ? kShownSkippedElements : 1;
    if (n <= shown && sink_ != nullptr) sink_->FirstWarning(kind, text());
  }

  // A record's properties that the output format cannot hold: counted by
  // key, for the one warning at the end of the run that names them.
  // Under --strict the first such record ends the run.
  void DropProperties(const PoiRecord& record, std::string_view formatName);
  // The warning that names the dropped keys, the most frequent first; once
  // per run, after its last record (or its failure).
  void ReportDroppedProperties();
  // Properties dropped so far, one for each key of each record.
  std::uint64_t droppedProperties() const { return droppedProperties_; }

  void SetSink(WarningSink* sink) { sink_ = sink; }
  void SetStrict(bool strict) { strict_ = strict; }

  std::uint64_t skipped() const { return skipped_; }
  std::uint64_t replaced() const { return replaced_; }
  std::uint64_t warnings(Warning kind) const { return warnings_[static_cast<std::size_t>(kind)]; }
  std::uint64_t warnings() const {
    std::uint64_t all = 0;
    for (std::uint64_t n : warnings_) all += n;
    return all;
  }

 private:
  std::uint64_t skipped_ = 0;
  std::uint64_t replaced_ = 0;
  std::array<std::uint64_t, kWarningCount> warnings_{};
  WarningSink* sink_ = nullptr;
  bool strict_ = false;

  std::uint64_t droppedProperties_ = 0;
  // Records with each dropped key. The keys of a run are few even when its
  // records are many; past kMaxDroppedKeys new keys are only counted.
  std::unordered_map<std::string, std::uint64_t> droppedKeys_;
  std::uint64_t otherDroppedKeys_ = 0;
  std::string droppedFormat_;
  // In the order first met; a reader has a handful of kinds.
  std::vector<std::pair<const UntakenKind*, std::uint64_t>> untaken_;
  static constexpr std::size_t kMaxDroppedKeys = 100000;
};

}  // namespace poi
