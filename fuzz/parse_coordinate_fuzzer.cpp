// ParseCoordinate on any bytes: it returns a finite double or raises the
// conversion or overflow error, never anything else. A small model of the
// grammar and the C library's strtod serve as the reference.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "poi/coord_text.h"
#include "poi/errors.h"

namespace {

using poi::fuzz::Check;
using poi::fuzz::Fail;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The grammar, written out once more: blanks, sign, digits, '.', digits
// (at least one digit or the '.'), an exponent whose digits are taken while
// its value is below 500, blanks, the end. Returns the number without its
// blanks, or false.
bool ModelAccepts(std::string_view s, std::string& number, bool& hasDigits) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  const std::size_t from = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t mantissa = 0;
  hasDigits = false;
  while (i < s.size() && IsDigit(s[i])) ++i, ++mantissa, hasDigits = true;
  if (i < s.size() && s[i] == '.') {
    ++i, ++mantissa;
    while (i < s.size() && IsDigit(s[i])) ++i, hasDigits = true;
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    long exponent = 0;
    while (i < s.size() && IsDigit(s[i]) && exponent < 500) exponent = exponent * 10 + (s[i++] - '0');
  }
  const std::size_t to = i;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i != s.size()) return false;
  number.assign(s.substr(from, to - from));
  return true;
}

std::string ExpectedMessage(std::string_view text) {
  std::string m = "'" + std::string(text) + "' ist kein g\xFCltiger Gleitkommawert";
  for (char& c : m) {
    if (c == '\0') c = '?';
  }
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string number;
  bool hasDigits = false;
  const bool valid = ModelAccepts(text, number, hasDigits);

  // The reference value: strtod in the C locale on the number alone.
  double reference = 0;
  if (valid) reference = hasDigits ? std::strtod(number.c_str(), nullptr) : (number[0] == '-' ? -0.0 : 0.0);
  const bool referenceOverflows = valid && std::isinf(reference);

  double value = 0;
  try {
    value = poi::ParseCoordinate(text);
  } catch (const poi::ConversionError& e) {
    Check(e.what() == ExpectedMessage(text), "conversion error text", e.what());
    // A well-formed text is refused only beyond the extended range, whose
    // numbers strtod cannot hold either.
    Check(!valid || referenceOverflows, "a well-formed number refused", text);
    return 0;
  } catch (const poi::FloatOverflowError& e) {
    Check(std::string(e.what()) == "Gleitkomma\xFC" "berlauf", "overflow error text", e.what());
    Check(referenceOverflows, "overflow on a number within the double range", text);
    return 0;
  } catch (...) {
    Fail("an error that is no conversion or overflow error", text);
  }
  Check(valid, "a malformed text accepted", text);
  Check(std::isfinite(value), "an infinite or NaN result", text);
  Check(std::memcmp(&value, &reference, sizeof value) == 0, "not the nearest double", text);
  return 0;
}
