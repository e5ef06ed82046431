#include "formats/lines/text_checks.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "poi/unaligned.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace poi {
namespace {

constexpr char kCtrlZ = '\x1A';
constexpr char kQuote = '"';

std::string FieldText(TextField f) { return std::string("Feld ").append(TextFieldName(f)); }

std::string ControlText(TextField f, unsigned char c) {
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", c);
  return FieldText(f)
      .append(" enthält das Steuerzeichen ")
      .append(code)
      .append("; es wird unverändert geschrieben");
}

}  // namespace

void WarnControlCharacter(std::string_view text, TextField field, std::string_view handled, RunNotes& notes) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (!IsControlCharacter(b) || handled.find(c) != std::string_view::npos) continue;
    notes.Warn(Warning::ControlCharacter, [&] { return ControlText(field, b); });
    return;
  }
}

bool HasControlOr(std::string_view text, char a, char b) {
  const char* p = text.data();
  const std::size_t n = text.size();
#if defined(__SSE2__)
  // Unsigned c < 0x20 is min(c, 0x1F) == c.
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i wantA = _mm_set1_epi8(a);
  const __m128i wantB = _mm_set1_epi8(b);
  auto hits = [&](__m128i v) {
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, below), v), _mm_cmpeq_epi8(v, del));
    return _mm_movemask_epi8(_mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(v, wantA), _mm_cmpeq_epi8(v, wantB))));
  };
  auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  if (n < 16) {
    // Most texts are short: their bytes, in overlapping pieces, go into one
    // register filled up with letters, for one compare.
    constexpr std::uint64_t kLetters = 0x4141414141414141ULL;
    std::uint64_t low = kLetters, high = kLetters;
    if (n >= 8) {
      low = Load64(p);
      high = Load64(p + n - 8);
    } else if (n >= 4) {
      low = (kLetters << 32) | Load32(p);
      high = (kLetters << 32) | Load32(p + n - 4);
    } else if (n > 0) {
      const auto byte = [p](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])); };
      low = (kLetters << 24) | byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
    }
    return hits(_mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low))) != 0;
  }
  for (std::size_t at = 0; at + 16 <= n; at += 16) {
    if (hits(load(p + at)) != 0) return true;
  }
  return hits(load(p + n - 16)) != 0;
#else
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c == 0x7F || p[i] == a || p[i] == b) return true;
  }
  return false;
#endif
}

bool CsvLineIsPlain(std::string_view line) {
  const char* p = line.data();
  const std::size_t n = line.size();
  std::size_t commas = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i below = _mm_set1_epi8(0x1F);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i quote = _mm_set1_epi8(kQuote);
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i zero = _mm_setzero_si128();
    // Commas are counted per byte lane (a match is -1, subtracted), and the
    // lanes added up before any of them can pass 255.
    auto total = [&zero](__m128i lanes) {
      const __m128i sums = _mm_sad_epu8(lanes, zero);
      return static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    };
    __m128i lanes = zero;
    __m128i special = zero;
    auto look = [&](__m128i v, __m128i wanted) {
      const __m128i controls = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, below), v), _mm_cmpeq_epi8(v, del));
      special = _mm_or_si128(special, _mm_and_si128(wanted, _mm_or_si128(controls, _mm_cmpeq_epi8(v, quote))));
      lanes = _mm_sub_epi8(lanes, _mm_and_si128(wanted, _mm_cmpeq_epi8(v, comma)));
    };
    const __m128i all = _mm_cmpeq_epi8(zero, zero);
    int rounds = 0;
    for (; i + 16 <= n; i += 16) {
      look(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), all);
      if (++rounds == 255) {
        commas += total(lanes);
        lanes = zero;
        rounds = 0;
      }
    }
    if (i < n) {
      // The last bytes, in a block flush with the end whose first lanes
      // were looked at already.
      alignas(16) static constexpr unsigned char kTail[32] = {0,    0,    0,    0,    0,    0,    0,    0,
                                                              0,    0,    0,    0,    0,    0,    0,    0,
                                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      look(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)),
           _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTail + (n - i))));
    }
    return _mm_movemask_epi8(special) == 0 && commas + total(lanes) == 7;
  }
#endif
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c == 0x7F || c == kQuote) return false;
    commas += c == ',';
  }
  return commas == 7;
}

void CheckControlCharacters(const PoiRecord& record, std::initializer_list<TextField> fields,
                            std::string_view handled, RunNotes& notes) {
  for (TextField f : fields) {
    const std::string& text = record.text(f);
    if (HasControlOr(text, '\x7F', '\x7F')) WarnControlCharacter(text, f, handled, notes);
  }
}

void CheckCsvTexts(const PoiRecord& record, RunNotes& notes) {
  // The fields in the order of the line. The Name is quoted for a comma,
  // which it cannot be when it holds a quote as well, and a quote at its
  // start makes the reader take it for a quoted Name; the fields from
  // Remark to Street end at a comma; HouseNumber takes the rest.
  constexpr TextField kFields[] = {TextField::Name, TextField::Remark, TextField::PostCode,
                                   TextField::City, TextField::Street, TextField::HouseNumber};
  const char* problem = nullptr;
  TextField where = TextField::Name;
  for (TextField f : kFields) {
    const std::string& text = record.text(f);
    const bool cutByComma = f != TextField::Name && f != TextField::HouseNumber;
    const char suspect = f == TextField::Name ? kQuote : cutByComma ? ',' : '\x7F';
    if (!HasControlOr(text, suspect, suspect)) continue;
    // Line ends and Ctrl-Z get the warning that the line will not read back.
    WarnControlCharacter(text, f, "\r\n\x1A", notes);
    if (problem != nullptr) continue;
    where = f;
    if (text.find_first_of("\r\n") != std::string::npos) {
      problem = " enthält einen Zeilenumbruch";
    } else if (text.find(kCtrlZ) != std::string::npos) {
      problem = " enthält Strg+Z (0x1A), das beim Lesen die Eingabe beendet";
    } else if (cutByComma && text.find(',') != std::string::npos) {
      problem = " enthält ein Komma";
    } else if (f == TextField::Name && !text.empty() && text.front() == kQuote) {
      problem = " beginnt mit einem Anführungszeichen";
    } else if (f == TextField::Name && text.find(',') != std::string::npos && text.find(kQuote) != std::string::npos) {
      problem = " enthält Komma und Anführungszeichen";
    }
  }
  if (problem == nullptr) return;
  notes.Warn(Warning::CsvLineWontReadBack, [&] {
    return FieldText(where).append(problem).append("; die CSV-Zeile liest sich nicht gleich zurück");
  });
}

}  // namespace poi
