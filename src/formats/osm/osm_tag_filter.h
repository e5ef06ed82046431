#pragma once
// Which OSM objects are POIs: by default those with a name; with
// --osm-tags "amenity=fuel,shop=*,tourism=museum|hotel" those that carry
// one of the listed tags (a comma means "or", '*' any value, '|' separates
// alternative values). Keys and values are compared as the UTF-8 bytes of
// the file.

#include <string>
#include <string_view>
#include <vector>

namespace poi {

class OsmTagFilter {
 public:
  struct Term {
    std::string key;
    // Empty: any value.
    std::vector<std::string> values;
  };

  // Every object with a name.
  OsmTagFilter();
  // Parses the option's value; an empty one is an error too. Throws
  // PoiError with the German message.
  static OsmTagFilter Parse(std::string_view text);
  // The filter of a run: the default for an empty value.
  static OsmTagFilter ForSetting(std::string_view text) { return text.empty() ? OsmTagFilter() : Parse(text); }

  // Whether one tag satisfies the filter.
  bool Matches(std::string_view key, std::string_view value) const;
  // Whether any of a list of tags does; `tags` iterates over objects with
  // key() and value() as C strings (osmium::TagList).
  template <typename Tags>
  bool MatchesAny(const Tags& tags) const {
    for (const auto& tag : tags) {
      if (Matches(tag.key(), tag.value())) return true;
    }
    return false;
  }

  const std::vector<Term>& terms() const { return terms_; }

 private:
  std::vector<Term> terms_;
};

}  // namespace poi
