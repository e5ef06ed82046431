#pragma once
// Tangent, natural logarithm, exponential and arctangent in 80-bit extended
// precision (64-bit significand). They are computed here rather than taken
// from the C library, whose last bits differ from one platform to the next,
// so that a file written on one platform is the same as one written on
// another. Each result is within one unit in the last place of the exact
// value and nearly always the nearest 80-bit number to it.
//
// Special values are those of the C library: a NaN gives a NaN; tan of an
// infinity and log of a negative number give a NaN, log(0) gives -infinity,
// log(+infinity) and exp(+infinity) give +infinity, exp(-infinity) gives 0,
// atan(±infinity) gives ±pi/2; a result beyond the extended range is an
// infinity, one below it 0. Nothing raises floating-point exceptions on
// purpose: the callers test the results.

namespace poi {

// tan(a) of the exact value of a, for any double: large arguments are
// reduced with 2/pi to as many bits as it takes. Every tangent that the
// projection takes is of a double, so no wider argument is needed.
long double ExtendedTan(double a);

long double ExtendedLog(long double x);

long double ExtendedExp(long double x);

long double ExtendedAtan(long double x);

}  // namespace poi
