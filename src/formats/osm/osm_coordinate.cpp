#include "formats/osm/osm_coordinate.h"

#include <limits>
#include <string>

#include "formats/osm/osm_tags.h"
#include "poi/errors.h"

namespace poi {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal places that OSM keeps.
constexpr int kPlaces = 7;

}  // namespace

std::optional<std::int32_t> ParseOsmCoordinate(std::string_view text) {
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  // The significant digits, without leading zeros, and how many of them
  // stand before the decimal point (negative: zeros after the point).
  std::string digits;
  long long pointAt = 0;
  bool anyDigit = false;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    anyDigit = true;
    if (digits.empty() && text[i] == '0') continue;
    digits += text[i];
    ++pointAt;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) {
      anyDigit = true;
      if (digits.empty() && text[i] == '0') {
        --pointAt;
        continue;
      }
      digits += text[i];
    }
  }
  if (!anyDigit) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < text.size() && text[i] == '-') expNegative = true, ++i;
    if (i == text.size() || !IsDigit(text[i])) return std::nullopt;
    long long exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
      // Far beyond any coordinate either way; stop counting.
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    pointAt += expNegative ? -exponent : exponent;
  }
  if (i != text.size()) return std::nullopt;
  if (digits.empty()) return 0;

  // The digits of the value in 1e-7 before the point of that scale.
  const long long whole = pointAt + kPlaces;
  // 2147483647 has ten digits.
  if (whole > 10) return std::nullopt;
  long long units = 0;
  for (long long d = 0; d < whole; ++d) {
    units = units * 10 + (d < static_cast<long long>(digits.size()) ? digits[static_cast<std::size_t>(d)] - '0' : 0);
  }
  if (whole >= 0 && whole < static_cast<long long>(digits.size()) && digits[static_cast<std::size_t>(whole)] >= '5') {
    ++units;
  }
  if (units > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -units : units);
}

std::optional<osmium::Location> ParseOsmLocation(std::string_view lon, std::string_view lat) {
  const std::optional<std::int32_t> x = ParseOsmCoordinate(lon), y = ParseOsmCoordinate(lat);
  if (!x || !y) {
    throw PoiError("Länge/Breite '" + AsciiForMessage(lon) + "'/'" + AsciiForMessage(lat) +
                   "' ist keine OSM-Koordinate");
  }
  const osmium::Location location{*x, *y};
  if (!location.valid()) return std::nullopt;
  return location;
}

}  // namespace poi
