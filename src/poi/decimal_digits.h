#pragma once
// The 18-digit decimal expansion that coordinate formatting rounds from.

namespace poi {

inline constexpr int kExpansionDigits = 18;

// Writes the first 18 significant decimal digits of a (finite, > 0),
// correctly rounded with ties to the even digit, and returns E such that
// a is about 0.d1d2...d18 times ten to the power E.
int DecimalDigits18(double a, char (&digits)[kExpansionDigits]);

}  // namespace poi
