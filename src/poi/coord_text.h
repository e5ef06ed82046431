#pragma once
// The text form of a coordinate: parsing with '.' as the only decimal
// separator, and fixed-point formatting with P significant digits and
// D decimals. No locale is ever consulted.

#include <string>
#include <string_view>

namespace poi {

struct CoordTextForm {
  int precision;
  int decimals;
};
inline constexpr CoordTextForm kLongLatTextForm{9, 5};
inline constexpr CoordTextForm kMercatorTextForm{10, 0};

// Parses a coordinate text: optional blanks, sign, digits with an optional
// '.' fraction, an optional exponent, optional blanks. Throws
// ConversionError for a text that is no number (and for magnitudes beyond
// about 1.19E4932), FloatOverflowError for a number beyond the double range.
double ParseCoordinate(std::string_view text);

// Appends the text of value with at most `precision` significant digits and
// exactly `decimals` decimals, or in exponent form when the integer part
// needs more digits than the precision. Never fails.
void AppendCoordinate(std::string& out, double value, int precision, int decimals);

// The same text, always taken from the 18-digit decimal expansion.
// AppendCoordinate gives the same result faster for the common values.
void AppendCoordinateExact(std::string& out, double value, int precision, int decimals);

inline std::string FormatCoordinate(double value, int precision, int decimals) {
  std::string out;
  AppendCoordinate(out, value, precision, decimals);
  return out;
}

}  // namespace poi
