// Prints src/geo/extended_math_tables.h: the constants and tables of the
// extended-precision functions, each computed with MPFR and rounded to the
// 80-bit format.
//
//   make_tables > src/geo/extended_math_tables.h

#include <gmp.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "mpfr_value.h"

using mathtools::Big;
using mathtools::Literal;

namespace {

// Turns the hi and lo of a Pair into a brace initializer for the generated Pair struct.
std::string PairLiteral(const mathtools::Pair& p) { return "{" + Literal(p.hi) + ", " + Literal(p.lo) + "}"; }

// A table entry: the nearest 80-bit value, and the rest as the nearest double.
std::string EntryLiteral(const Big& v) {
  // hi is the nearest 80-bit value.
  const long double hi = v.Nearest();
  char lo[64];
  // The rest, v - hi, is computed in Big and only then rounded to the nearest double. Printing it
  // with %a keeps the literal exact.
  std::snprintf(lo, sizeof lo, "%a", mpfr_get_d((v - Big(hi)).get(), MPFR_RNDN));
  return "{" + Literal(hi) + ", " + lo + "}";
}

// v as a pair whose high part keeps only `bits` significant bits.
mathtools::Pair ShortHigh(const Big& v, mpfr_prec_t bits) {
  Big high = v;
  // Rounding a copy of v to `bits` bits (49 or 40 here, both below 64) means Nearest adds no
  // further rounding. lo then takes the rest, rounded to 80 bits.
  mpfr_prec_round(high.get(), bits, MPFR_RNDN);
  const long double hi = high.Nearest();
  return {hi, (v - Big(hi)).Nearest()};
}

void PrintTwoOverPi(int words) {
  mpfr_t v;
  // 128 bits beyond the 64 * words that are kept, so the truncated bits come out right.
  mpfr_init2(v, 64 * words + 128);
  mpfr_const_pi(v, MPFR_RNDN);
  mpfr_ui_div(v, 2, v, MPFR_RNDN);
  // Scaling by 2^(64 * words) moves that many fraction bits above the binary point. 2/pi is below
  // 1, so the integer z taken with MPFR_RNDZ holds exactly those fraction bits.
  mpfr_mul_2ui(v, v, 64 * words, MPFR_RNDN);
  mpz_t z;
  mpz_init(z);
  mpfr_get_z(z, v, MPFR_RNDZ);
  std::printf("// The bits of 2/pi after the binary point, 64 to a word, most significant\n"
              "// first: enough for the reduction of any double.\n"
              "inline constexpr std::uint64_t kTwoOverPi[%d] = {\n",
              words);
  // Word w is bits 64w to 64w + 63 of z: tdiv_q shifts them down and fdiv_r keeps the low 64. The
  // loop counts w downwards, so the most significant word is printed first.
  for (int w = words - 1; w >= 0; --w) {
    mpz_t word;
    mpz_init(word);
    mpz_tdiv_q_2exp(word, z, 64 * w);
    mpz_fdiv_r_2exp(word, word, 64);
    std::printf("    0x%016llxu,\n", static_cast<unsigned long long>(mpz_get_ui(word)));
    mpz_clear(word);
  }
  std::printf("};\n\n");
  mpz_clear(z);
  mpfr_clear(v);
}

}  // namespace

int main() {
  // mpz_get_ui returns an unsigned long, and each printed word needs all 64 bits.
  static_assert(sizeof(unsigned long) == 8, "mpz_get_ui must give 64 bits");
  std::printf(
      "#pragma once\n"
      "// Constants and tables of extended_math.cpp. Written by\n"
      "// tools/extended_math/make_tables from MPFR values; regenerate rather than\n"
      "// edit. A Pair holds a value as hi + lo: hi the nearest 80-bit number (or a\n"
      "// shorter one where said), lo the nearest 80-bit number to the rest. An\n"
      "// Entry of a table keeps the rest as a double, which is quicker to load and\n"
      "// still exact to 117 bits.\n\n"
      "#include <cstdint>\n\n"
      "namespace poi::extended_tables {\n\n"
      "struct Pair {\n  long double hi;\n  long double lo;\n};\n\n"
      "struct Entry {\n  long double hi;\n  double lo;\n};\n\n");

  const Big pi = mathtools::Pi();
  Big halfPi = pi;
  // Halving and quartering with mpfr_div_2ui only change the exponent, so halfPi and quarterPi are
  // exact multiples of the computed pi.
  mpfr_div_2ui(halfPi.get(), halfPi.get(), 1, MPFR_RNDN);
  Big quarterPi = pi;
  mpfr_div_2ui(quarterPi.get(), quarterPi.get(), 2, MPFR_RNDN);
  Big ln2;
  mpfr_const_log2(ln2.get(), MPFR_RNDN);
  Big ln2Over128 = ln2;
  mpfr_div_2ui(ln2Over128.get(), ln2Over128.get(), 7, MPFR_RNDN);
  Big over = ln2Over128;
  // over becomes 128/ln2.
  mpfr_ui_div(over.get(), 1, over.get(), MPFR_RNDN);
  Big sqrt2;
  mpfr_sqrt_ui(sqrt2.get(), 2, MPFR_RNDN);

  std::printf("inline constexpr Pair kHalfPi = %s;\n", PairLiteral(mathtools::Split(halfPi)).c_str());
  std::printf("inline constexpr long double kQuarterPi = %s;\n", Literal(quarterPi.Nearest()).c_str());
  Big threeQuarterPi = quarterPi;
  // 3 * (pi/4) is rounded once more at Big's precision before it is rounded to 80 bits.
  mpfr_mul_ui(threeQuarterPi.get(), threeQuarterPi.get(), 3, MPFR_RNDN);
  std::printf("inline constexpr long double kThreeQuarterPi = %s;\n", Literal(threeQuarterPi.Nearest()).c_str());
  std::printf("inline constexpr long double kSqrtTwo = %s;\n", Literal(sqrt2.Nearest()).c_str());
  std::printf("// hi has 49 bits: e * hi is exact for every binary exponent e.\n");
  std::printf("inline constexpr Pair kLn2 = %s;\n", PairLiteral(ShortHigh(ln2, 49)).c_str());
  std::printf("// hi has 40 bits: k * hi is exact for |k| < 2^24.\n");
  std::printf("inline constexpr Pair kLn2Over128 = %s;\n", PairLiteral(ShortHigh(ln2Over128, 40)).c_str());
  std::printf("inline constexpr long double k128OverLn2 = %s;\n\n", Literal(over.Nearest()).c_str());

  // 19 words hold 1216 bits of 2/pi.
  PrintTwoOverPi(19);

  std::printf("// tan(j/64), j = 0 .. 50.\ninline constexpr Entry kTanTable[51] = {\n");
  for (int j = 0; j <= 50; ++j) {
    // j/64 is exact in long double. The last point, 50/64 = 0.78125, stays below pi/4.
    Big v(j / 64.0L);
    mpfr_tan(v.get(), v.get(), MPFR_RNDN);
    std::printf("    %s,\n", EntryLiteral(v).c_str());
  }
  std::printf("};\n\n");

  std::printf("// atan(j/64), j = 0 .. 64.\ninline constexpr Entry kAtanTable[65] = {\n");
  for (int j = 0; j <= 64; ++j) {
    // j/64 runs up to 64/64 = 1, where atan is pi/4.
    Big v(j / 64.0L);
    mpfr_atan(v.get(), v.get(), MPFR_RNDN);
    std::printf("    %s,\n", EntryLiteral(v).c_str());
  }
  std::printf("};\n\n");

  std::printf(
      "// For i = -37 .. 53, at index i + 37: inverse, 1/(1 + i/128) rounded to 12\n"
      "// bits, and log, -ln(inverse).\n"
      "struct LogEntry {\n  double inverse;\n  Entry log;\n};\n"
      "inline constexpr LogEntry kLogTable[91] = {\n");
  for (int i = -37; i <= 53; ++i) {
    Big inverse(1 + i / 128.0L);
    mpfr_ui_div(inverse.get(), 1, inverse.get(), MPFR_RNDN);
    // The reciprocal is rounded to 12 significant bits, so inv is exact as a double and its %a
    // literal loses nothing. For i = 0 the inverse is 1 and the log entry is 0.
    mpfr_prec_round(inverse.get(), 12, MPFR_RNDN);
    const long double inv = inverse.Nearest();
    // The log entry is -ln of the rounded inverse, not of 1 + i/128.
    Big log(inv);
    mpfr_log(log.get(), log.get(), MPFR_RNDN);
    mpfr_neg(log.get(), log.get(), MPFR_RNDN);
    char invLiteral[64];
    std::snprintf(invLiteral, sizeof invLiteral, "%a", static_cast<double>(inv));
    std::printf("    {%s, %s},\n", invLiteral, EntryLiteral(log).c_str());
  }
  std::printf("};\n\n");

  std::printf("// 2^(j/128), j = 0 .. 127.\ninline constexpr Entry kExp2Table[128] = {\n");
  for (int j = 0; j < 128; ++j) {
    // j/128 is exact, and mpfr_exp2 gives 2^(j/128) for the 128 steps of one octave.
    Big v(j / 128.0L);
    mpfr_exp2(v.get(), v.get(), MPFR_RNDN);
    std::printf("    %s,\n", EntryLiteral(v).c_str());
  }
  std::printf("};\n\n}  // namespace poi::extended_tables\n");
}
