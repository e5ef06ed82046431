/*
 * Turns option texts into numbers. WholeNumber accepts only a text that is wholly one finite
 * number; ParseDistance strips a unit before using it; ParseNumbers splits at commas and calls it
 * on each piece. Any failure throws WrongValue's OptionError, quoting the whole text.
 */
#include "lists/list_values.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace poi {
namespace {

// A finite number that fills the whole text; from_chars never reads a
// locale, and "+" or blanks are no part of a number here.
std::optional<double> WholeNumber(std::string_view text) {
  double v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  // ptr != end rejects trailing text such as "25x"; the isfinite test rejects the "inf" and "nan"
  // that from_chars accepts.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

OptionError WrongValue(std::string_view option, std::string_view text, std::string_view expected) {
  return OptionError{"ungültiger Wert für " + std::string(option) + ": '" + std::string(text) +
                     "' (erwartet: " + std::string(expected) + ")"};
}

double ParseDistance(std::string_view option, std::string_view text) {
  std::string_view number = text;
  double factor = 1;
  // "km" is tested before "m" because "0.5km" also ends in m: it leaves "0.5" with factor 1000,
  // giving 500.
  if (number.ends_with("km")) {
    number.remove_suffix(2);
    factor = 1000;
  } else if (number.ends_with("m")) {
    number.remove_suffix(1);
  }
  const std::optional<double> v = WholeNumber(number);
  if (!v || *v < 0) throw WrongValue(option, text, "Meter, etwa 25, 25m oder 0.5km");
  return *v * factor;
}

std::vector<double> ParseNumbers(std::string_view option, std::string_view text, std::size_t count,
                                 std::string_view shape) {
  std::vector<double> numbers;
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    // With no comma, substr(0, npos) takes the rest and the loop then ends; an empty piece, as in
    // "1,,2", fails.
    const std::optional<double> v = WholeNumber(rest.substr(0, comma));
    if (!v) throw WrongValue(option, text, shape);
    numbers.push_back(*v);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // The count is checked only after every piece has parsed: "6.9,50.9" with count 3 throws here.
  if (numbers.size() != count) throw WrongValue(option, text, shape);
  return numbers;
}

}  // namespace poi
