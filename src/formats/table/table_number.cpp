#include "formats/table/table_number.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "formats/parse/exact_number.h"
#include "poi/coord_text.h"
#include "poi/errors.h"
#include "poi/text_encoding.h"

namespace poi {
namespace {

// The bytes of the plain grammar of a coordinate text, and the comma that
// may stand for its point. Anything else is looked at as degrees, or as one
// of the forms that keep every bit.
enum : unsigned char { kOther = 0, kPlain = 1, kComma = 2 };

constexpr std::array<unsigned char, 256> kPlainBytes = [] {
  std::array<unsigned char, 256> t{};
  for (char c : std::string_view("0123456789.+-eE ")) t[static_cast<unsigned char>(c)] = kPlain;
  t[static_cast<unsigned char>(',')] = kComma;
  return t;
}();

enum class Mark { None, Degree, Minute, Second };

class DegreeScanner {
 public:
  DegreeScanner(std::string_view text, bool decimalComma)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()), decimalComma_(decimalComma) {}

  bool AtEnd() const { return p_ == end_; }

  // Blanks: space, tab and the no-break space in either encoding.
  void SkipBlanks() {
    for (;;) {
      if (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == 0xA0)) {
        ++p_;
      } else if (Ahead("\xC2\xA0")) {
        p_ += 2;
      } else {
        return;
      }
    }
  }

  bool TakeSign(bool& negative) {
    if (p_ < end_ && (*p_ == '-' || *p_ == '+')) {
      negative = *p_++ == '-';
      return true;
    }
    return false;
  }

  // N S E W O, in any letter case: the axis, and whether the value is
  // negative (south, west).
  bool TakeHemisphere(Axis& axis, bool& negative) {
    if (p_ == end_) return false;
    switch (*p_ | 0x20) {
      case 'n': axis = Axis::Latitude, negative = false; break;
      case 's': axis = Axis::Latitude, negative = true; break;
      case 'e': case 'o': axis = Axis::Longitude, negative = false; break;
      case 'w': axis = Axis::Longitude, negative = true; break;
      default: return false;
    }
    ++p_;
    return true;
  }

  // Digits with an optional fraction after '.' (or ',' where allowed).
  bool TakeNumber(double& value, bool& fraction) {
    char digits[64];
    std::size_t n = 0;
    fraction = false;
    bool any = false;
    while (p_ < end_ && n + 1 < sizeof digits) {
      const unsigned char c = *p_;
      if (c >= '0' && c <= '9') {
        digits[n++] = static_cast<char>(c);
        any = true;
      } else if (!fraction && (c == '.' || (c == ',' && decimalComma_))) {
        digits[n++] = '.';
        fraction = true;
      } else {
        break;
      }
      ++p_;
    }
    if (!any) return false;
    const auto r = std::from_chars(digits, digits + n, value);
    return r.ec == std::errc() && r.ptr == digits + n;
  }

  Mark TakeMark() {
    struct Spelling {
      std::string_view bytes;
      Mark mark;
    };
    // Two apostrophes before one; UTF-8 before the Windows-1252 bytes that
    // are the same characters.
    static constexpr Spelling kMarks[] = {
        {"''", Mark::Second},         {"°", Mark::Degree},   {"º", Mark::Degree},
        {"′", Mark::Minute}, {"’", Mark::Minute}, {"´", Mark::Minute},
        {"″", Mark::Second}, {"”", Mark::Second}, {"\xB0", Mark::Degree},
        {"\xBA", Mark::Degree},         {"'", Mark::Minute},          {"\x92", Mark::Minute},
        {"\xB4", Mark::Minute},         {"\"", Mark::Second},         {"\x94", Mark::Second},
    };
    for (const Spelling& s : kMarks) {
      if (Ahead(s.bytes)) {
        p_ += s.bytes.size();
        return s.mark;
      }
    }
    return Mark::None;
  }

 private:
  bool Ahead(std::string_view bytes) const {
    return static_cast<std::size_t>(end_ - p_) >= bytes.size() &&
           std::string_view(reinterpret_cast<const char*>(p_), bytes.size()) == bytes;
  }

  const unsigned char* p_;
  const unsigned char* end_;
  bool decimalComma_;
};

struct Degrees {
  double value;
  std::optional<Axis> axis;  // from a hemisphere letter
};

std::optional<Degrees> ParseDegrees(std::string_view text, bool decimalComma) {
  DegreeScanner s(text, decimalComma);
  bool negative = false;
  bool hasSign = false;
  std::optional<Axis> axis;
  Axis a{};
  s.SkipBlanks();
  if (s.TakeSign(negative)) {
    hasSign = true;
  } else if (s.TakeHemisphere(a, negative)) {
    axis = a;
  }
  double parts[3] = {0, 0, 0};
  int count = 0;
  bool marked = false;
  constexpr Mark kExpected[3] = {Mark::Degree, Mark::Minute, Mark::Second};
  while (count < 3) {
    s.SkipBlanks();
    bool fraction = false;
    if (!s.TakeNumber(parts[count], fraction)) break;
    s.SkipBlanks();
    const Mark mark = s.TakeMark();
    if (mark != Mark::None) {
      if (mark != kExpected[count]) return std::nullopt;
      marked = true;
    }
    ++count;
    if (fraction) break;  // only the last number has decimals
  }
  if (count == 0) return std::nullopt;
  s.SkipBlanks();
  if (!axis) {
    bool south = false;
    if (s.TakeHemisphere(a, south)) {
      if (hasSign) return std::nullopt;
      axis = a;
      negative = south;
    }
  }
  s.SkipBlanks();
  // Without a mark or a letter, "50 56" is no coordinate at all.
  if (!s.AtEnd() || !(marked || axis)) return std::nullopt;
  if (parts[1] >= 60 || parts[2] >= 60) return std::nullopt;
  const double value = parts[0] + parts[1] / 60 + parts[2] / 3600;
  return Degrees{negative ? -value : value, axis};
}

// The cell as the error shows it, in UTF-8 like every message.
std::string Shown(std::string_view cell, bool utf8) { return utf8 ? std::string(cell) : Cp1252ToUtf8(cell); }

}  // namespace

double ParseCellNumber(std::string_view cell, CellNumberForm form, Axis axis) {
  unsigned char seen = 0;
  bool plain = true;
  for (char c : cell) {
    const unsigned char kind = kPlainBytes[static_cast<unsigned char>(c)];
    plain &= kind != kOther;
    seen |= kind;
  }
  if (plain && !(seen & kComma)) return ParseCoordinate(cell);
  if (plain && form.decimalComma) {
    char text[64];
    if (cell.size() > sizeof text) throw ConversionError(cell);
    for (std::size_t i = 0; i < cell.size(); ++i) text[i] = cell[i] == ',' ? '.' : cell[i];
    try {
      return ParseCoordinate(std::string_view(text, cell.size()));
    } catch (const ConversionError&) {
      throw ConversionError(cell);
    }
  }
  if (cell.starts_with("nan") || cell.starts_with("inf") || cell.starts_with("-inf")) {
    return ParseExactNumber(cell);
  }
  const std::optional<Degrees> degrees = ParseDegrees(cell, form.decimalComma);
  if (!degrees) throw ConversionError(Shown(cell, form.utf8));
  if (degrees->axis && *degrees->axis != axis) {
    throw PoiError("'" + Shown(cell, form.utf8) +
                   (axis == Axis::Longitude ? "' ist eine Breite (N/S), die Spalte hält aber die Länge (X)"
                                            : "' ist eine Länge (E/W), die Spalte hält aber die Breite (Y)"));
  }
  return degrees->value;
}

}  // namespace poi
