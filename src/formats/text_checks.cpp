#include "formats/text_checks.h"

#include <cstdio>
#include <string>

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
  return FieldText(f).append(" enth\xE4lt das Steuerzeichen ").append(code).append("; es wird unver\xE4ndert geschrieben");
}

void WarnControl(const std::string& text, TextField f, std::string_view handled, RunNotes& notes) {
  for (unsigned char c : text) {
    if (!IsControlCharacter(c) || handled.find(static_cast<char>(c)) != std::string_view::npos) continue;
    notes.Warn(Warning::ControlCharacter, [&] { return ControlText(f, c); });
    return;
  }
}

}  // namespace

bool HasControlOr(std::string_view text, std::string_view also) {
  const char* p = text.data();
  const char* const end = p + text.size();
#if defined(__SSE2__)
  // Unsigned c < 0x20 is min(c, 0x1F) == c.
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(chunk, below), chunk), _mm_cmpeq_epi8(chunk, del));
    for (char c : also) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(c)));
    if (_mm_movemask_epi8(hits) != 0) return true;
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || also.find(static_cast<char>(c)) != std::string_view::npos) return true;
  }
  return false;
}

void CheckControlCharacters(const PoiRecord& record, std::initializer_list<TextField> fields,
                            std::string_view handled, RunNotes& notes) {
  for (TextField f : fields) {
    const std::string& text = record.text(f);
    if (HasControlOr(text, {})) WarnControl(text, f, handled, notes);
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
    if (!HasControlOr(text, f == TextField::Name ? "\"" : cutByComma ? "," : "")) continue;
    // Line ends and Ctrl-Z get the warning that the line will not read back.
    WarnControl(text, f, "\r\n\x1A", notes);
    if (problem != nullptr) continue;
    where = f;
    if (text.find_first_of("\r\n") != std::string::npos) {
      problem = " enth\xE4lt einen Zeilenumbruch";
    } else if (text.find(kCtrlZ) != std::string::npos) {
      problem = " enth\xE4lt Strg+Z (0x1A), das beim Lesen die Eingabe beendet";
    } else if (cutByComma && text.find(',') != std::string::npos) {
      problem = " enth\xE4lt ein Komma";
    } else if (f == TextField::Name && !text.empty() && text.front() == kQuote) {
      problem = " beginnt mit einem Anf\xFChrungszeichen";
    } else if (f == TextField::Name && text.find(',') != std::string::npos && text.find(kQuote) != std::string::npos) {
      problem = " enth\xE4lt Komma und Anf\xFChrungszeichen";
    }
  }
  if (problem == nullptr) return;
  notes.Warn(Warning::CsvLineWontReadBack, [&] {
    return FieldText(where).append(problem).append("; die CSV-Zeile liest sich nicht gleich zur\xFC" "ck");
  });
}

}  // namespace poi
