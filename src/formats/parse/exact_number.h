#pragma once
// Numbers written so that they read back as exactly the same double: the
// shortest decimal that does so, and for infinities and NaNs a form that
// keeps every bit.

#include <string>
#include <string_view>

namespace poi {

// "6.95803", "-0", "1e-300"; "inf", "-inf", "nan" for the default quiet
// NaN, and "nan:0x7FF8000000000001" for any other NaN, sign bit included.
void AppendExactNumber(std::string& out, double value);

// The shortest decimal without an exponent, for formats whose numbers must
// not have one. Finite values only.
void AppendExactDecimal(std::string& out, double value);

// Reads what AppendExactNumber writes, and any coordinate text. Throws
// ConversionError for a text that is neither.
double ParseExactNumber(std::string_view text);

}  // namespace poi
