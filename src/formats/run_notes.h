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

#include "poi/errors.h"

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
};
inline constexpr std::size_t kWarningCount = 8;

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
  }

  // An element of the input that is no POI (a line, a polygon).
  void CountSkipped(std::uint64_t n = 1) { skipped_ += n; }
  // Characters written as '?' or as their closest letters.
  void CountReplaced(std::uint64_t n) { replaced_ += n; }

  // Counts a warning. text() gives its text and is called only
  // when someone hears of it: the first time, or under strictness, where
  // the warning throws WarningError.
  template <typename Text>
  void Warn(Warning kind, Text&& text) {
    const std::uint64_t n = ++warnings_[static_cast<std::size_t>(kind)];
    if (strict_) throw WarningError(kind, text());
    if (n == 1 && sink_ != nullptr) sink_->FirstWarning(kind, text());
  }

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
};

}  // namespace poi
