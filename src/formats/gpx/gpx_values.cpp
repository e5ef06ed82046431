/*
 * Checks whether a text fits the schema type of one of GPX's single-value point elements, whether
 * it is a URI reference of the kind xsd:anyURI takes, and whether it is JSON. A fixed table gives
 * each element its value type and place, and callers look it up by name. GpxValueFits dispatches
 * on the type to small hand-written recognisers that work on string_views without allocating.
 * JsonScan is a cursor over one text that the JSON checks drive; IsJsonValue keeps its open
 * containers in a caller's string instead of recursing.
 */
#include "formats/gpx/gpx_values.h"

#include <algorithm>

#include "formats/parse/markup_text.h"

namespace poi {
namespace {

using V = GpxValueType;

using P = GpxPlace;

// Kept in the schema's order within wptType, and GpxElementIndex hands out positions in this
// array.
constexpr GpxElement kElements[kGpxElementCount] = {
    {"ele", V::Decimal, P::BeforeName},       {"time", V::DateTime, P::BeforeName},
    {"magvar", V::Degrees, P::BeforeName},    {"geoidheight", V::Decimal, P::BeforeName},
    {"src", V::String, P::AfterDesc},         {"sym", V::String, P::AfterLinks},
    {"type", V::String, P::AfterLinks},       {"fix", V::Fix, P::AfterLinks},
    {"sat", V::Count, P::AfterLinks},         {"hdop", V::Decimal, P::AfterLinks},
    {"vdop", V::Decimal, P::AfterLinks},      {"pdop", V::Decimal, P::AfterLinks},
    {"ageofdgpsdata", V::Decimal, P::AfterLinks}, {"dgpsid", V::DgpsStation, P::AfterLinks},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Empty text is no number, so IsUnsigned refuses both "" and a lone "+".
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

// The digits of an unsigned integer without its leading zeros ("" for 0).
std::string_view Significant(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  return digits;
}

// There is no overflow check, but every caller passes at most four digits: two-digit fields, the
// year, or a value whose length was checked after Significant.
int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// An optional sign is followed by digits, with an optional point and digits after it, but there
// must be digits on at least one side. "12", "-.5" and "+1." pass; "", "." and "-" fail. A second
// point leaves a '.' in the fraction, so "1.2.3" fails.
bool IsDecimal(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  const std::size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  if (!whole.empty() && !AllDigits(whole)) return false;
  if (!fraction.empty() && !AllDigits(fraction)) return false;
  return !whole.empty() || !fraction.empty();
}

// [+]digits: the sign '-' is left to the schema's own "-0".
bool IsUnsigned(std::string_view s, std::string_view& digits) {
  // The digits are handed back without the '+' so that callers can check their range.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  digits = s;
  return AllDigits(s);
}

// Two digits from `at` within [low, high].
bool TwoDigits(std::string_view s, std::size_t at, int low, int high) {
  // The bounds are tested before the characters, so s[at + 1] never reads past the end. For
  // example, an hour of "24" fails against high 23.
  if (at + 2 > s.size() || !IsDigit(s[at]) || !IsDigit(s[at + 1])) return false;
  const int n = Number(s.substr(at, 2));
  return n >= low && n <= high;
}

// The month must be 1 to 12, and IsDateTime checks that before it gets here. With the Gregorian
// leap rule, 2000 has 29 days in February and 1900 has 28.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// YYYY-MM-DDThh:mm:ss[.s+][Z|(+|-)hh:mm], years 0001 to 9999.
bool IsDateTime(std::string_view s) {
  // These are the fixed positions of the 19-character core, with separators at 4, 7, 10, 13 and
  // 16. For example, "2024-05-01T12:30:00" passes this test.
  if (s.size() < 19 || !AllDigits(s.substr(0, 4)) || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
      s[16] != ':') {
    return false;
  }
  const int year = Number(s.substr(0, 4));
  // Year 0000 is refused, and the month is range-checked before DaysIn uses it as an index.
  if (year == 0 || !TwoDigits(s, 5, 1, 12)) return false;
  const int month = Number(s.substr(5, 2));
  // The day's upper bound depends on year and month, so "2023-02-29" fails and "2024-02-29"
  // passes. Seconds stop at 59.
  if (!TwoDigits(s, 8, 1, DaysIn(year, month)) || !TwoDigits(s, 11, 0, 23) || !TwoDigits(s, 14, 0, 59) ||
      !TwoDigits(s, 17, 0, 59)) {
    return false;
  }
  std::string_view rest = s.substr(19);
  // A fraction needs at least one digit after its point, so "12:30:00." fails.
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    const std::size_t digits = std::find_if_not(rest.begin(), rest.end(), IsDigit) - rest.begin();
    if (digits == 0) return false;
    rest.remove_prefix(digits);
  }
  if (rest.empty() || rest == "Z") return true;
  if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':') return false;
  // Offsets run up to 13:59, plus exactly 14:00 in either sign; "+14:30" fails.
  return (TwoDigits(rest, 1, 0, 13) && TwoDigits(rest, 4, 0, 59)) || rest.substr(1) == "14:00";
}

bool IsDegrees(std::string_view s) {
  if (!IsDecimal(s)) return false;
  // A negative value passes only when none of its digits is nonzero.
  if (s.front() == '-') return s.find_first_of("123456789") == std::string_view::npos;  // -0.0 is 0
  if (s.front() == '+') s.remove_prefix(1);
  const std::string_view whole = Significant(s.substr(0, s.find('.')));
  // Leading zeros are dropped before counting, so "0359.9" has the whole part "359" and fits,
  // while "360" and "1000" do not. The fraction never matters here, since the whole part alone
  // decides.
  return whole.size() < 3 || (whole.size() == 3 && Number(whole) < 360);
}

// ---- URI references -------------------------------------------------------

bool IsUriCharacter(unsigned char c) {
  if (c >= 0x80) return true;  // IRIs: the checker escapes these first
  if (IsAlpha(static_cast<char>(c)) || IsDigit(static_cast<char>(c))) return true;
  // This covers RFC 3986's unreserved characters, sub-delims, gen-delims except the brackets, and
  // '%'. Space, quotes, brackets, braces, '<', '>', backslash, '^', '`' and '|' are refused.
  return std::string_view("-._~!$&'()*+,;=:/?#@%").find(static_cast<char>(c)) != std::string_view::npos;
}

// ---- JSON -----------------------------------------------------------------

class JsonScan {
 public:
  // The scanner holds a view of the text, not a copy, so the text must outlive it. The index only
  // moves forward and never passes the end.
  explicit JsonScan(std::string_view text) : s_(text) {}

  void Blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool At(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool Take(char c) {
    if (!At(c)) return false;
    ++i_;
    return true;
  }
  bool AtEnd() const { return i_ == s_.size(); }

  bool String() {
    if (!Take('"')) return false;
    while (i_ < s_.size()) {
      const unsigned char c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (i_ == s_.size()) return false;
      const char e = s_[i_++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++i_) {
          if (i_ == s_.size() || !IsHex(s_[i_])) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  // A leading zero stands alone, so in "01" the '1' is left unread and the caller's end check
  // fails. "1." and "1e" fail for want of digits, and "-" fails as well.
  bool Number() {
    Take('-');
    if (!Take('0')) {
      if (!Digits()) return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      // At most one sign may follow the exponent mark.
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }

  bool Word(std::string_view word) {
    // substr clamps at the end of the text, so a truncated "tru" simply fails.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  bool Scalar() {
    if (At('"')) return String();
    if (At('t')) return Word("true");
    if (At('f')) return Word("false");
    if (At('n')) return Word("null");
    // The kind of scalar is chosen by its first character, so '+', '.' or anything else is no JSON
    // value.
    return (At('-') || (i_ < s_.size() && IsDigit(s_[i_]))) && Number();
  }

  // "key" : , with the blanks around.
  bool Key() {
    Blanks();
    if (!String()) return false;
    Blanks();
    return Take(':');
  }

 private:
  bool Digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && IsDigit(s_[i_])) ++i_;
    return i_ > start;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::span<const GpxElement> GpxElements() { return kElements; }

// This is a linear search, returning -1 for names outside the table such as "name", "cmt", "desc"
// or "link".
int GpxElementIndex(std::string_view name) {
  for (std::size_t i = 0; i < kGpxElementCount; ++i) {
    if (kElements[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool IsNumeric(GpxValueType type) {
  return type == V::Decimal || type == V::Degrees || type == V::Count || type == V::DgpsStation;
}

bool GpxValueFits(GpxValueType type, std::string_view value) {
  std::string_view digits;
  switch (type) {
    case V::String: return !HasXmlForbidden(value);
    case V::Decimal: return IsDecimal(value);
    case V::DateTime: return IsDateTime(value);
    case V::Degrees: return IsDegrees(value);
    case V::Fix:
      // The comparison is case-sensitive, so "3D" is refused.
      return value == "none" || value == "2d" || value == "3d" || value == "dgps" || value == "pps";
    case V::Count: return IsUnsigned(value, digits);
    case V::DgpsStation:
      if (!IsUnsigned(value, digits)) return false;
      digits = Significant(digits);
      // Leading zeros are dropped first, so "01023" fits and "1024" does not. "0" leaves no digits
      // and fits.
      return digits.size() < 4 || (digits.size() == 4 && Number(digits) <= 1023);
  }
  // This is reached only with a value outside the enum's members.
  return false;
}

// The check runs in order: allowed characters with complete percent escapes, at most one '#', then
// the scheme, and then the authority's user part and port.
bool GpxLinkFits(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!IsUriCharacter(static_cast<unsigned char>(s[i]))) return false;
    // Here i + 2 >= size guarantees that both escape digits exist, so "%2" at the end and "%zz"
    // fail.
    if (s[i] == '%' && (i + 2 >= s.size() || !IsHex(s[i + 1]) || !IsHex(s[i + 2]))) return false;
  }
  if (std::count(s.begin(), s.end(), '#') > 1) return false;
  // A colon in the first segment ends a scheme; a relative reference may
  // not have one there.
  std::string_view rest = s;
  // A ':' ends a scheme only if no '/', '?' or '#' comes before it. So "a/b:c" passes as a
  // relative path, ":x" fails for its empty scheme, and "1x:y" fails because its scheme does not
  // start with a letter.
  const std::size_t end = s.find_first_of(":/?#");
  if (end != std::string_view::npos && s[end] == ':') {
    const std::string_view scheme = s.substr(0, end);
    if (scheme.empty() || !IsAlpha(scheme.front())) return false;
    for (char c : scheme) {
      if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    rest = s.substr(end + 1);
  }
  if (!rest.starts_with("//")) return true;
  // The authority: [userinfo@]host[:port], the port digits.
  std::string_view authority = rest.substr(2);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  const std::size_t at = authority.find('@');
  if (at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
    if (authority.find('@') != std::string_view::npos) return false;
  }
  const std::size_t colon = authority.find(':');
  // Everything after the first colon must be digits, so "h:80" passes and "h:" fails because
  // AllDigits refuses empty text.
  return colon == std::string_view::npos || AllDigits(authority.substr(colon + 1));
}

bool IsJsonNumber(std::string_view text) {
  JsonScan scan(text);
  // The whole text must be the number, so "+1", ".5", "1.", "01" and blanks around it all fail.
  return (scan.At('-') || (!text.empty() && IsDigit(text.front()))) && scan.Number() && scan.AtEnd();
}

// The value is walked without recursion. The stack holds the closing character of each open
// container, innermost last, so each level of nesting costs one byte.
bool IsJsonValue(std::string_view text, std::string& stack) {
  JsonScan scan(text);
  stack.clear();
  for (;;) {
    // A value.
    scan.Blanks();
    // After '{' comes either '}' or a first key, and the loop then reads that member's value.
    if (scan.Take('{')) {
      scan.Blanks();
      if (!scan.Take('}')) {
        stack.push_back('}');
        if (!scan.Key()) return false;
        continue;
      }
    } else if (scan.Take('[')) {
      scan.Blanks();
      // An array that is not empty goes straight on to its first value.
      if (!scan.Take(']')) {
        stack.push_back(']');
        continue;
      }
    } else if (!scan.Scalar()) {
      return false;
    }
    // What follows it: the ends of containers, then a comma or the end.
    for (;;) {
      scan.Blanks();
      // Once every container is closed only blanks may remain, so "1 2" fails.
      if (stack.empty()) return scan.AtEnd();
      if (scan.Take(stack.back())) {
        stack.pop_back();
        continue;
      }
      if (!scan.Take(',')) return false;
      if (stack.back() == '}' && !scan.Key()) return false;
      break;
    }
  }
}

}  // namespace poi
