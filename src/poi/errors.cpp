/*
 * Builds the German messages of the converter's exceptions. IoError texts come from TextFor's
 * fixed table or from the generic "E/A-Fehler <n>" form, and every public IoError constructor and
 * factory passes its finished text to the private constructor. ConversionError quotes the bad
 * input after making it printable. EncodingError composes its text from a character code, an
 * optional field name and, for an unmappable character, the options that avoid the error.
 */
#include "poi/errors.h"

#include <cstdio>

#include "poi/text_encoding.h"

namespace poi {

std::string IoError::TextFor(int code) {
  switch (code) {
    case 2: return "Datei nicht gefunden";
    case 3: return "Ungültiger Dateiname";
    case 4: return "Zu viele geöffnete Dateien";
    case 5: return "Dateizugriff verweigert";
    // Only Windows reports these two.
    case 32: return "Datei wird von einem anderen Programm verwendet";
    case 123: return "Ungültige Zeichen im Dateinamen";
    case 100: return "Versuch hinter dem Dateiende zu lesen";
    case 101: return "Zu wenig Speicherplatz";
    case 106: return "Ungültige numerische Eingabe";
    // Any number without its own text, 0 included, gets the generic form; for example 7 gives
    // "E/A-Fehler 7".
    default: return std::string("E/A-Fehler ").append(std::to_string(code));
  }
}

IoError::IoError(int code, std::string path) : IoError(code, TextFor(code), std::move(path)) {}

IoError::IoError(int code, std::string text, std::string path)
    : PoiError(text), code_(code), path_(std::move(path)) {}

// Unlike the constructor, this never consults TextFor: Unmapped(2) reads "E/A-Fehler 2", not the
// file-not-found text.
IoError IoError::Unmapped(int errnum, std::string path) {
  std::string text = "E/A-Fehler ";
  text.append(std::to_string(errnum));
  return IoError(errnum, std::move(text), std::move(path));
}

// Code 0 sets content failures apart from the mapped system numbers, none of which is 0.
IoError IoError::OfContent(std::string text, std::string path) { return IoError(0, std::move(text), std::move(path)); }

namespace {
std::string ConversionText(std::string_view text) {
  std::string message;
  message.reserve(text.size() + 40);
  message.append("'");
  // A zero byte would end the message there, and a byte that is no UTF-8
  // cannot be shown: both as '?'.
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    const std::size_t n = DecodeUtf8Char(text, i, cp);
    // Each offending byte becomes one '?', so the bytes a, 0xFF, b show as 'a?b', while a valid
    // multi-byte character is copied whole.
    if (n == 0 || cp == 0) {
      message.push_back('?');
      ++i;
    } else {
      message.append(text.substr(i, n));
      i += n;
    }
  }
  return message.append("' ist kein gültiger Gleitkommawert");
}
}  // namespace

ConversionError::ConversionError(std::string_view text) : PoiError(ConversionText(text)) {}

FloatInvalidError::FloatInvalidError() : PoiError("Ungültige Gleitkommaoperation") {}

FloatDivideByZeroError::FloatDivideByZeroError() : PoiError("Gleitkommadivision durch Null") {}

FloatOverflowError::FloatOverflowError() : PoiError("Gleitkommaüberlauf") {}

namespace {
// " im Feld Name", or nothing without a field name.
std::string InField(std::string_view field) {
  return field.empty() ? std::string() : std::string(" im Feld ").append(field);
}
}  // namespace

EncodingError::EncodingError(std::string text, bool malformed, char32_t value, std::string_view field,
                             std::uint64_t line, std::uint64_t column)
    : PoiError(text), malformed_(malformed), value_(value), field_(field), line_(line), column_(column) {}

EncodingError EncodingError::Unmappable(char32_t codePoint, std::string_view field, std::uint64_t line,
                                        std::uint64_t column) {
  char code[16];
  // At least four hex digits, so U+00E9 keeps its zeros and U+1F600 shows all five; 16 bytes hold
  // "U+" and any char32_t.
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(codePoint));
  std::string text = std::string("Zeichen ").append(code).append(InField(field));
  // The way out, where the user meets the wall.
  text.append(" hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)");
  return EncodingError(std::move(text), false, codePoint, field, line, column);
}

EncodingError EncodingError::Malformed(unsigned char byte, std::string_view field, std::uint64_t line,
                                       std::uint64_t column) {
  char code[8];
  std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(byte));
  std::string text = std::string("Ungültiges UTF-8").append(InField(field));
  text.append(" (Byte ").append(code).append(")");
  // The byte travels in value_ with malformed set; byte() reads it from there, and codePoint()
  // then reports 0.
  return EncodingError(std::move(text), true, byte, field, line, column);
}

InterruptedError::InterruptedError() : PoiError("abgebrochen") {}

IntOverflowError::IntOverflowError() : PoiError("Integerüberlauf") {}

}  // namespace poi
