/*
 * Turns the --osm-tags value into a list of terms, each a key with its allowed values, where an
 * empty list accepts any value, and answers whether one tag satisfies the filter. Parse splits the
 * text on ',' into terms, each term at its first '=' into key and values, and the values on '|'.
 * It rejects empty text and entries, a missing key, empty values and '*' among other values,
 * throwing with the faulty entry quoted. Matches accepts a tag if any term with its key accepts
 * the value, so a key listed twice widens the choice.
 */
#include "formats/osm/osm_tag_filter.h"

#include <algorithm>

#include "poi/errors.h"
#include "poi/text_encoding.h"

namespace poi {
namespace {

// The option's text may be any bytes: the message quotes the faulty entry,
// with '?' for a byte that is no UTF-8.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    const std::size_t n = DecodeUtf8Char(text, i, cp);
    // DecodeUtf8Char gives 0 for a byte that starts no valid character; that byte becomes '?' and
    // the scan moves on by one.
    quoted.append(n == 0 ? std::string_view("?") : text.substr(i, n));
    i += n == 0 ? 1 : n;
  }
  return quoted += "'";
}

[[noreturn]] void ThrowBadFilter(std::string_view why) { throw PoiError(std::string("--osm-tags: ").append(why)); }

}  // namespace

OsmTagFilter::OsmTagFilter() : terms_{{"name", {}}} {}

OsmTagFilter OsmTagFilter::Parse(std::string_view text) {
  OsmTagFilter filter;
  // Drops the default "name" term; without this every parsed filter would also accept every named
  // object.
  filter.terms_.clear();
  if (text.empty()) ThrowBadFilter("leer; erwartet wird Schlüssel=Wert, etwa amenity=fuel");
  for (std::string_view rest = text;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view term = rest.substr(0, comma);
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
    const std::size_t eq = term.find('=');
    if (term.empty()) ThrowBadFilter("leerer Eintrag vor oder nach einem Komma");
    if (eq == std::string_view::npos) {
      ThrowBadFilter(Quoted(term) + " ist nicht Schlüssel=Wert (Wert * für jeden, Werte mit | getrennt)");
    }
    Term t{std::string(term.substr(0, eq)), {}};
    if (t.key.empty()) ThrowBadFilter(Quoted(term) + " hat keinen Schlüssel");
    const std::string_view values = term.substr(eq + 1);
    // A lone "*" leaves values empty, meaning any value: "shop=*,tourism=museum|hotel" gives shop
    // with no values and tourism with two.
    if (values != "*") {
      for (std::string_view v = values;;) {
        const std::size_t bar = v.find('|');
        const std::string_view value = v.substr(0, bar);
        if (value.empty()) ThrowBadFilter(Quoted(term) + " hat einen leeren Wert");
        if (value == "*") {
          ThrowBadFilter(Quoted(term) + ": * steht nur allein, für jeden Wert");
        }
        t.values.emplace_back(value);
        if (bar == std::string_view::npos) break;
        v.remove_prefix(bar + 1);
      }
    }
    filter.terms_.push_back(std::move(t));
    // A trailing comma leaves an empty rest, which the next pass rejects as an empty entry.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return filter;
}

bool OsmTagFilter::Matches(std::string_view key, std::string_view value) const {
  for (const Term& t : terms_) {
    if (t.key != key) continue;
    if (t.values.empty() || std::find(t.values.begin(), t.values.end(), value) != t.values.end()) return true;
  }
  return false;
}

}  // namespace poi
