#pragma once
// Coordinates in spreadsheet cells. Spreadsheets write numbers with the
// decimal separator of their language, and lists copied from maps or GPS
// devices hold degrees, minutes and seconds: 50°56'28.8"N, N 50° 56.48',
// 6°57'29" O. Every such form is read here; which column a cell stands in
// says whether it is a longitude (X, east) or a latitude (Y, north).

#include <string_view>

namespace poi {

enum class Axis { Longitude, Latitude };

struct CellNumberForm {
  // A ',' in a number is its decimal separator: tables whose fields are
  // separated by ';' or tabs come from languages that write 6,95803.
  bool decimalComma;
  // The cell is UTF-8 (for the marks ° ′ ″ and for the error's text).
  bool utf8;
};

// The value of a coordinate cell: a number as poiconv writes it in full
// precision (nan, inf, nan:0x...) or as a coordinate text, with a decimal
// comma where the form allows one; or degrees with optional minutes and
// seconds and a sign or one of N S E W O (Ost), in any letter case, where
// only the last number may have decimals and minutes and seconds stay
// below 60. The marks ° º ' ′ ’ ´ " ″ ” '' may stand after their numbers,
// or blanks alone may separate them.
//
// Throws ConversionError naming the cell for anything else, PoiError for a
// latitude in a longitude column or the other way round, and
// FloatOverflowError for a number beyond the double range.
double ParseCellNumber(std::string_view cell, CellNumberForm form, Axis axis);

}  // namespace poi
