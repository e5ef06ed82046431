/*
 * Parses the texts of the --sort and --memory options into sort keys and a byte count, and throws
 * the option's WrongValue with its expected shape for any text it cannot read. ParseSortKeys
 * splits the text at commas and decides word by word what kind of key each word is; a distance key
 * takes two words, since its position has a comma of its own. ParseMemory takes a number with a
 * KB, MB or GB unit and bounds the resulting size.
 */
#include "lists/sort_keys.h"

#include <charconv>
#include <cmath>

#include "lists/list_values.h"

namespace poi {
namespace {

constexpr std::string_view kSortOption = "--sort";
constexpr std::string_view kSortShape =
    "SCHLÜSSEL[,SCHLÜSSEL...] aus name, city, postcode, street, lon, lat, distance:LON,LAT "
    "oder dem Schlüssel einer Eigenschaft";
constexpr std::string_view kDistancePrefix = "distance:";

constexpr std::string_view kMemoryOption = "--memory";
constexpr std::string_view kMemoryShape =
    "Größe mit Einheit, etwa 256MB, 512KB oder 2GB; mindestens 64KB";
// The smallest budget ParseMemory accepts: 65536 bytes.
constexpr std::uint64_t kLeastMemory = 64 * 1024;

struct NamedField {
  std::string_view word;
  TextField field;
};
// Only these four words name a record's text field; any other word that is not lon, lat or a
// distance becomes a Property key.
constexpr NamedField kNamedFields[] = {{"name", TextField::Name},
                                       {"city", TextField::City},
                                       {"postcode", TextField::PostCode},
                                       {"street", TextField::Street}};

// Only the text's ASCII lower-case letters are raised, so the suffix must be written in upper
// case: "256mb", "256Mb" and "256MB" all end with "MB". Other bytes compare as they are.
bool EndsWithFoldingAscii(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
    if (c != suffix[i]) return false;
  }
  return true;
}

// True only when from_chars reads the whole word as a double: "500" and "6.9" are numbers, while
// "" and "6.9x" are not.
bool IsNumber(std::string_view word) {
  double v = 0;
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, v);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::vector<SortKey> ParseSortKeys(std::string_view text) {
  std::vector<SortKey> keys;
  std::string_view rest = text;
  // The next word up to a comma; false after the last one.
  bool more = true;
  // After the last word, more is false and rest is empty. A trailing comma, as in "name,", yields
  // an empty last word, which the loop then rejects.
  auto nextWord = [&rest, &more]() {
    const std::size_t comma = rest.find(',');
    const std::string_view word = rest.substr(0, comma);
    if (comma == std::string_view::npos) {
      more = false;
      rest = {};
    } else {
      rest.remove_prefix(comma + 1);
    }
    return word;
  };
  while (more) {
    const std::string_view word = nextWord();
    // A bare "distance" has no position and is rejected rather than being taken as a property of
    // that name.
    if (word.empty() || word == "distance") throw WrongValue(kSortOption, text, kSortShape);
    SortKey key;
    if (word.starts_with(kDistancePrefix)) {
      // The position takes a comma of its own: its latitude is the next word.
      if (!more) throw WrongValue(kSortOption, text, kSortShape);
      const std::string_view lat = nextWord();
      // For "distance:6.9,50.9,name", this word is "distance:6.9" and lat is "50.9"; together they
      // become "6.9,50.9" for ParseNumbers, and "name" waits for the next round.
      std::string position(word.substr(kDistancePrefix.size()));
      position.append(1, ',').append(lat);
      std::vector<double> numbers;
      try {
        numbers = ParseNumbers(kSortOption, position, 2, "LON,LAT");
      } catch (const OptionError&) {
        throw WrongValue(kSortOption, text, kSortShape);
      }
      if (std::fabs(numbers[0]) > 180 || std::fabs(numbers[1]) > 90) throw WrongValue(kSortOption, text, kSortShape);
      key.kind = SortKeyKind::Distance;
      key.lon = numbers[0];
      key.lat = numbers[1];
    } else if (word == "lon") {
      key.kind = SortKeyKind::Lon;
    } else if (word == "lat") {
      key.kind = SortKeyKind::Lat;
    } else if (IsNumber(word)) {
      // A number is no key anyone names a property by, but the sign of a
      // position that lost its way ("distance:6.9,50.9,500").
      throw WrongValue(kSortOption, text, kSortShape);
    } else {
      key.kind = SortKeyKind::Property;
      key.property.assign(word);
      // A property word equal to a field word becomes a Text key, and its property is cleared back
      // to empty, as a default SortKey has it.
      for (const NamedField& f : kNamedFields) {
        if (word != f.word) continue;
        key.kind = SortKeyKind::Text;
        key.field = f.field;
        key.property.clear();
      }
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

// For "1.5GB", the GB suffix matches, the number "1.5" times 2^30 gives 1610612736 bytes. "32KB"
// gives 32768, which is below the least and is rejected. "256" has no unit, matches no suffix and
// is rejected.
std::uint64_t ParseMemory(std::string_view text) {
  struct Unit {
    std::string_view suffix;
    double bytes;
  };
  constexpr Unit kUnits[] = {{"KB", 1024.0}, {"MB", 1024.0 * 1024}, {"GB", 1024.0 * 1024 * 1024}};
  for (const Unit& unit : kUnits) {
    if (!EndsWithFoldingAscii(text, unit.suffix)) continue;
    const std::string_view number = text.substr(0, text.size() - unit.suffix.size());
    double v = 0;
    const char* end = number.data() + number.size();
    const auto [ptr, ec] = std::from_chars(number.data(), end, v);
    // No machine has 2^62 bytes; the bound keeps the conversion defined.
    if (number.empty() || ec != std::errc() || ptr != end || !std::isfinite(v) || v < 0) break;
    const double bytes = std::floor(v * unit.bytes);
    if (bytes < static_cast<double>(kLeastMemory) || bytes > 0x1p62) break;
    return static_cast<std::uint64_t>(bytes);
  }
  throw WrongValue(kMemoryOption, text, kMemoryShape);
}

}  // namespace poi
