/*
 * Sets up CSV and ASC line decoding: --encoding utf-8 switches the reader to UTF-8, an unspecified
 * encoding only warns when the input's start looks like UTF-8, and Cp1252 keeps the reader's
 * default.
 */
#include "formats/lines/line_encoding.h"

#include "poi/text_encoding.h"

namespace poi {

bool InputLooksLikeUtf8(InputFile& in) {
  const std::string_view start = in.Peek(kEncodingSniffBytes);
  if (start.starts_with(kUtf8ByteOrderMark)) return true;
  bool multiByte = false;
  // Pure ASCII gives false: it reads the same either way, so no hint.
  return IsValidUtf8Prefix(start.substr(0, kEncodingSniffBytes), &multiByte) && multiByte;
}

void ChooseLineEncoding(TextReader& text, InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  switch (settings.encoding) {
    case TextEncoding::Utf8:
      text.SetUtf8Input();
      break;
    case TextEncoding::Unspecified:
      if (InputLooksLikeUtf8(in)) {
        // The front end names the file; this text is for everyone else.
        notes.Warn(Warning::LooksLikeUtf8,
                   [] { return std::string("Die Eingabe sieht nach UTF-8 aus; --encoding utf-8?"); });
      }
      break;
    case TextEncoding::Cp1252:
      break;
  }
}

}  // namespace poi
