#pragma once
// --where: a condition on a record's fields and properties. Several may be
// given; a record is kept when all of them hold.
//
//   amenity=fuel                     the value is fuel
//   amenity=fuel|charging_station    the value is one of these
//   name~^Aral                       a regular expression finds a match
//   opening_hours                    the key has a value that is not empty
//   !disused                         it has none
//
// A key that names a field of the record, as the readers know its names
// ("name", "Name", "city", "addr:city", "PLZ", "poi:extra7"), reaches the
// field's text. It reaches a property of exactly that key as well, since a
// file may carry both ("Name" in the field, "name" as a property): a
// condition holds when either value satisfies it, and "!key" only when
// neither has one. Any other key is a property's, compared byte for byte.
// Values compare exactly, case included; a regular expression is PCRE2's,
// over UTF-8 with Unicode classes (\w knows ä), and finds its match
// anywhere unless anchored ("(?i)" ignores case). A property whose JSON
// value is null counts as none.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/option_spec.h"
#include "poi/poi_record.h"

namespace poi {

class WhereCondition {
 public:
  // Throws OptionError for a wrong expression or regular expression.
  static WhereCondition Parse(std::string_view text);

  WhereCondition(WhereCondition&&) noexcept;
  WhereCondition& operator=(WhereCondition&&) noexcept;
  ~WhereCondition();

  // Whether the record satisfies the condition. A regular expression that
  // meets its limits on a value (too many steps or too much memory, as a
  // pattern that backtracks without end would need) throws PoiError rather
  // than answer no. Allocates nothing; one condition serves one thread at a
  // time, as it keeps its match data.
  bool Holds(const PoiRecord& record) const;

  // The expression as given.
  std::string_view text() const { return text_; }

 private:
  enum class Test : std::uint8_t { Present, Absent, Equals, Matches };
  class Regex;

  WhereCondition() = default;
  // Whether one value satisfies an Equals or Matches test.
  bool Satisfies(std::string_view value) const;

  std::string text_;
  Test test_ = Test::Present;
  std::string key_;
  std::optional<TextField> field_;
  std::vector<std::string> values_;
  std::unique_ptr<Regex> regex_;
};

}  // namespace poi
