// Compares our extended-precision functions and the C library's with MPFR
// on random arguments, and prints a Markdown table: per function and range,
// the largest error in ulps and the share of correctly rounded results.
//
//   ulp_report [COUNT [SEED]]       (defaults 200000 and 4711)

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geo/extended_math.h"
#include "reference.h"

using mathtools::Function;

namespace {

// How one range draws its arguments.
struct Range {
  // Selects both the MPFR reference and which of our and the C library's functions a row compares.
  Function function;
  const char* description;
  // Called once per argument, always with the row's own generator, so the draws of one row never
  // depend on another row.
  long double (*draw)(std::mt19937_64&);
};

long double Uniform(std::mt19937_64& g, long double lo, long double hi) {
  // g() has at most 64 significant bits, so it converts to long double exactly and the product
  // lies in [0, 1).
  return lo + (hi - lo) * (static_cast<long double>(g()) * 0x1p-64L);
}

// A random double in [lo, hi): the projection's tangent takes doubles.
long double UniformDouble(std::mt19937_64& g, double lo, double hi) {
  // Rounding to double makes the argument exactly representable as the double that ExtendedTan
  // takes, so both sides see the same value.
  return static_cast<double>(Uniform(g, lo, hi));
}

// Random significand and sign, binary exponent uniform in [lo, hi).
long double LogUniform(std::mt19937_64& g, int lo, int hi, bool bothSigns) {
  // Setting bit 63 fixes the leading bit, so after the scaling below the significand lies in [1,
  // 2).
  const std::uint64_t significand = g() | (std::uint64_t{1} << 63);
  const int e = lo + static_cast<int>(g() % static_cast<std::uint64_t>(hi - lo));
  long double x = static_cast<long double>(significand) * 0x1p-63L;
  // Scaling in factors of at most 2^8000 keeps each factor a normal long double; e = -16445, for
  // example, multiplies by 2^-8000, 2^-8000 and 2^-445.
  for (int k = e; k > 0; k -= std::min(k, 8000)) x *= std::exp2l(std::min(k, 8000));
  for (int k = e; k < 0; k += std::min(-k, 8000)) x *= std::exp2l(-std::min(-k, 8000));
  return bothSigns && (g() & 1) ? -x : x;
}

long double LogUniformDouble(std::mt19937_64& g, int lo, int hi) {
  const std::uint64_t bits = g();
  const int e = lo + static_cast<int>(g() % static_cast<std::uint64_t>(hi - lo));
  // The top 52 random bits form the fraction, giving a value in [2^e, 2^(e+1)); ldexp scales it
  // exactly while the result stays a normal double.
  double x = std::ldexp(1.0 + static_cast<double>(bits >> 12) * 0x1p-52, e);
  // Bit 0 is dropped by the shift above, so the sign is drawn independently of the fraction.
  return (bits & 1) ? -x : x;
}

// Latitudes -90 .. 90 give a in [0, pi/2).
constexpr double kHalfPi = 1.5707963267948966;

// Descriptions go into a Markdown table cell, hence the escaped bars.
const Range kRanges[] = {
    {Function::Tan, "a in [0, pi/2) (every latitude)", [](auto& g) { return UniformDouble(g, 0, kHalfPi); }},
    {Function::Tan, "a in [pi/2 - 2^-20, pi/2) (latitudes above 89.9999)",
     [](auto& g) { return UniformDouble(g, kHalfPi - 0x1p-20, kHalfPi); }},
    {Function::Tan, "a in [-100, 100]", [](auto& g) { return UniformDouble(g, -100, 100); }},
    {Function::Tan, "\\|a\\| in [2^-30, 2^1024), exponent uniform", [](auto& g) { return LogUniformDouble(g, -30, 1024); }},
    {Function::Log, "x in [2^-65, 2^55), exponent uniform (every tan(a))",
     [](auto& g) { return LogUniform(g, -65, 55, false); }},
    {Function::Log, "x in [1/2, 2]", [](auto& g) { return Uniform(g, 0.5L, 2); }},
    {Function::Log, "x in [1 - 2^-10, 1 + 2^-10]", [](auto& g) { return Uniform(g, 1 - 0x1p-10L, 1 + 0x1p-10L); }},
    {Function::Log, "x in [2^-16445, 2^16384), exponent uniform",
     [](auto& g) { return LogUniform(g, -16445, 16384, false); }},
    {Function::Exp, "x in [-pi, pi] (northings within 20,015 km)", [](auto& g) { return Uniform(g, -3.1415926L, 3.1415926L); }},
    {Function::Exp, "x in [-2^-10, 2^-10]", [](auto& g) { return Uniform(g, -0x1p-10L, 0x1p-10L); }},
    {Function::Exp, "x in [-745, 710] (double results)", [](auto& g) { return Uniform(g, -745, 710); }},
    {Function::Exp, "x in [-11355, 11356] (normal results)", [](auto& g) { return Uniform(g, -11355, 11356); }},
    {Function::Atan, "x in [e^-pi, e^pi] (every exp(u) of the projection)",
     [](auto& g) { return Uniform(g, 0.0432139L, 23.1406926L); }},
    {Function::Atan, "x in [0, 1]", [](auto& g) { return Uniform(g, 0, 1); }},
    {Function::Atan, "x in [1 - 2^-10, 1 + 2^-10]", [](auto& g) { return Uniform(g, 1 - 0x1p-10L, 1 + 0x1p-10L); }},
    {Function::Atan, "\\|x\\| in [2^-70, 2^1024), exponent uniform",
     [](auto& g) { return LogUniform(g, -70, 1024, true); }},
};

long double Ours(Function f, long double x) {
  switch (f) {
    // The cast is exact for tan rows, whose arguments are drawn as doubles.
    case Function::Tan: return poi::ExtendedTan(static_cast<double>(x));
    case Function::Log: return poi::ExtendedLog(x);
    case Function::Exp: return poi::ExtendedExp(x);
    case Function::Atan: return poi::ExtendedAtan(x);
  }
  // Reached only for a value outside the four enumerators.
  return 0;
}

long double Library(Function f, long double x) {
  switch (f) {
    case Function::Tan: return std::tan(x);
    case Function::Log: return std::log(x);
    case Function::Exp: return std::exp(x);
    case Function::Atan: return std::atan(x);
  }
  return 0;
}

struct Tally {
  // Starting at 0 with a strict comparison, worstAt keeps the first argument of the largest error,
  // and stays 0 if no result has any error.
  double worst = 0;
  long double worstAt = 0;
  long correct = 0;

  void Add(const mathtools::Big& exact, long double x, long double y) {
    // Infinity when the exact value is 0 and y is not.
    const double e = mathtools::UlpError(exact, y);
    if (e > worst) {
      worst = e;
      worstAt = x;
    }
    // Correctly rounded means y equals the exact value rounded to nearest in the 80-bit format.
    if (y == exact.Nearest()) ++correct;
  }
};

std::string Percent(long n, long of) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f %%", 100.0 * static_cast<double>(n) / static_cast<double>(of));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::atol(argv[1]) : 200000;
  const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 4711;
  std::printf("| function | arguments | ours: worst (ulp) | ours: correctly rounded | C library: worst (ulp) | "
              "C library: correctly rounded |\n| --- | --- | ---: | ---: | ---: | ---: |\n");
  std::vector<std::string> worstCases;
  for (const Range& range : kRanges) {
    // Re-seeding per row gives every row the same reproducible stream, so rows can be added or
    // reordered without changing the others' arguments.
    std::mt19937_64 g(seed);
    Tally ours, library;
    for (long n = 0; n < count; ++n) {
      const long double x = range.draw(g);
      const mathtools::Big exact = mathtools::Exact(range.function, x);
      ours.Add(exact, x, Ours(range.function, x));
      library.Add(exact, x, Library(range.function, x));
    }
    std::printf("| %s | %s | %.3f | %s | %.3f | %s |\n", mathtools::Name(range.function), range.description,
                ours.worst, Percent(ours.correct, count).c_str(), library.worst, Percent(library.correct, count).c_str());
    // Flushing makes each row visible as soon as it is done, even when stdout is not a terminal.
    std::fflush(stdout);
    char buf[200];
    // %La prints the arguments in hexadecimal, so a worst case can be fed back exactly; snprintf
    // truncates the line to 199 characters.
    std::snprintf(buf, sizeof buf, "%s %s: ours worst at %La, C library worst at %La", mathtools::Name(range.function),
                  range.description, ours.worstAt, library.worstAt);
    worstCases.push_back(buf);
  }
  std::printf("\n%ld arguments per row, seed %lu.\n\n", count, seed);
  // Worst cases go to stderr after the table, so stdout holds only Markdown.
  for (const std::string& s : worstCases) std::fprintf(stderr, "%s\n", s.c_str());
}
