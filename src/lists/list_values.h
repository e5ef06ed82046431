#pragma once
// The values that the options of lists take: numbers separated by commas,
// and distances with their unit. A wrong value is an OptionError that names
// the option and the shape it expects.

#include <cstddef>
#include <string_view>
#include <vector>

#include "formats/option_spec.h"

namespace poi {

// "25", "25m", "0.5km" in metres; '.' is the only decimal mark. Negative
// values, NaN and infinities are wrong.
double ParseDistance(std::string_view option, std::string_view text);

// Exactly `count` finite numbers separated by commas ("6.9,50.9,500");
// `shape` is how the help writes the value ("LON,LAT,RADIUS").
std::vector<double> ParseNumbers(std::string_view option, std::string_view text, std::size_t count,
                                 std::string_view shape);

// The message of a wrong value, for the parsers of this layer.
OptionError WrongValue(std::string_view option, std::string_view text, std::string_view expected);

}  // namespace poi
