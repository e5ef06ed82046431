#pragma once
// A high-precision MPFR number with the few operations the tools need, and
// its conversions to the 80-bit extended format.

#include <mpfr.h>

#include <cstdio>
#include <string>

namespace mathtools {

// Far more bits than any value here needs: the tables keep 128 of them.
constexpr mpfr_prec_t kPrecision = 512;

class Big {
 public:
  Big() { mpfr_init2(v_, kPrecision); }
  explicit Big(long double x) : Big() { mpfr_set_ld(v_, x, MPFR_RNDN); }
  Big(const Big& other) : Big() { mpfr_set(v_, other.v_, MPFR_RNDN); }
  Big& operator=(const Big& other) {
    mpfr_set(v_, other.v_, MPFR_RNDN);
    return *this;
  }
  ~Big() { mpfr_clear(v_); }

  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }

  // Nearest 80-bit value.
  long double Nearest() const { return mpfr_get_ld(v_, MPFR_RNDN); }

 private:
  mpfr_t v_;
};

inline Big operator-(const Big& a, const Big& b) {
  Big r;
  mpfr_sub(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}

inline Big Pi() {
  Big r;
  mpfr_const_pi(r.get(), MPFR_RNDN);
  return r;
}

// A value as an 80-bit pair: hi the nearest value, lo the nearest to the rest.
struct Pair {
  long double hi;
  long double lo;
};

inline Pair Split(const Big& v) {
  const long double hi = v.Nearest();
  return {hi, (v - Big(hi)).Nearest()};
}

// A C++ hexadecimal literal that reads back as exactly x.
inline std::string Literal(long double x) {
  if (x == 0) return "0.0L";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%LaL", x);
  return buf;
}

}  // namespace mathtools
