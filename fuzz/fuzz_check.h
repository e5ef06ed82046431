#pragma once
// What every fuzz target asserts beyond "no crash": a broken invariant is
// reported with what was seen and ends the run, so libFuzzer keeps the input.

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "poi/coord_text.h"
#include "poi/errors.h"

namespace poi::fuzz {

[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "invariant broken: %s [%.*s]\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

inline void Check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) Fail(what, detail);
}

inline bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The value that the Long/Lat text of `value` reads back as; false when the
// text overflows (rounded up past the largest double).
inline bool ReadsBackAs(double value, double& back) {
  try {
    back = ParseCoordinate(FormatCoordinate(value, kLongLatTextForm.precision, kLongLatTextForm.decimals));
    return true;
  } catch (const FloatOverflowError&) {
    return false;
  }
}

// The decimal exponent E of a nonzero |value|, such that |value| is
// 0.d1d2... times ten to the power E, taken from an 18-digit expansion the
// way the formatter takes it. The C library computes it here, not the code
// under test.
inline int DecimalExponent(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17e", std::fabs(value));
  const char* e = std::strchr(buf, 'e');
  return std::atoi(e + 1) + 1;
}

// The text of a finite value in `form` reads back within half a unit of its
// last kept digit: 10^-D while the precision allows all D decimals, else
// 10^(E-P). A text rounded up past the largest double may overflow instead.
inline void CheckTextPrecision(double value, CoordTextForm form) {
  if (!std::isfinite(value)) return;
  const std::string text = FormatCoordinate(value, form.precision, form.decimals);

  // Layout: the exponent form, or exactly D decimals after the separator.
  const std::size_t e = text.find('E');
  const std::size_t point = text.find('.');
  if (e == std::string::npos) {
    if (form.decimals == 0) {
      Check(point == std::string::npos, "a separator without decimals", text);
    } else {
      Check(point != std::string::npos && text.size() - point - 1 == static_cast<std::size_t>(form.decimals),
            "not exactly D decimals", text);
    }
  }

  double back = 0;
  try {
    back = ParseCoordinate(text);
  } catch (const FloatOverflowError&) {
    Check(std::fabs(std::strtold(text.c_str(), nullptr)) > DBL_MAX, "overflow on a text within the double range",
          text);
    return;
  } catch (const PoiError&) {
    Fail("a formatted coordinate does not parse", text);
  }

  if (value == 0) {
    Check(back == 0 && !std::signbit(back), "zero does not come back as +0", text);
    return;
  }
  const int exponent = DecimalExponent(value);
  const long double unit = std::max(std::pow(10.0L, -form.decimals), std::pow(10.0L, exponent - form.precision));
  const long double error = std::fabs(static_cast<long double>(back) - static_cast<long double>(value));
  // Slack: the 18-digit expansion decides a near tie to within 10^-8 of a
  // unit, and the text read back is rounded to a double once more.
  const long double bound = unit / 2 * (1 + 1e-7L) + std::fabs(static_cast<long double>(value)) * 0x1p-52L;
  Check(error <= bound, "text read back outside its precision", text);
  if (back != 0) Check(std::signbit(back) == std::signbit(value), "sign lost", text);
  Check((text[0] == '-') == (back != 0 && value < 0), "minus sign on a zero result or missing", text);
}

}  // namespace poi::fuzz
