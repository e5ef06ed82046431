#pragma once
// The four functions evaluated exactly with MPFR, and the error of an 80-bit
// result in units in the last place (ulps) of the exact value.

#include <mpfr.h>

#include <cmath>
#include <limits>

#include "mpfr_value.h"

namespace mathtools {

enum class Function { Tan, Log, Exp, Atan };

inline const char* Name(Function f) {
  switch (f) {
    case Function::Tan: return "tan";
    case Function::Log: return "log";
    case Function::Exp: return "exp";
    case Function::Atan: return "atan";
  }
  return "";
}

// f(x) to 512 bits.
inline Big Exact(Function f, long double x) {
  Big v(x);
  switch (f) {
    case Function::Tan: mpfr_tan(v.get(), v.get(), MPFR_RNDN); break;
    case Function::Log: mpfr_log(v.get(), v.get(), MPFR_RNDN); break;
    case Function::Exp: mpfr_exp(v.get(), v.get(), MPFR_RNDN); break;
    case Function::Atan: mpfr_atan(v.get(), v.get(), MPFR_RNDN); break;
  }
  return v;
}

// The unit in the last place of the 80-bit format at v: 2^(floor(log2 |v|) - 63),
// and 2^-16445 below the normal range.
inline long UlpExponent(const Big& v) { return std::max<long>(mpfr_get_exp(v.get()) - 64, -16445); }

// |y - exact| in ulps of exact; 0 when both are 0, infinity when only exact is.
inline double UlpError(const Big& exact, long double y) {
  if (mpfr_zero_p(exact.get())) return y == 0 ? 0 : std::numeric_limits<double>::infinity();
  Big d(y);
  mpfr_sub(d.get(), d.get(), exact.get(), MPFR_RNDN);
  mpfr_abs(d.get(), d.get(), MPFR_RNDN);
  mpfr_mul_2si(d.get(), d.get(), -UlpExponent(exact), MPFR_RNDN);
  return mpfr_get_d(d.get(), MPFR_RNDN);
}

}  // namespace mathtools
