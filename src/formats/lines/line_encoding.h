#pragma once
// UTF-8 in the line formats CSV and ASC, and the look at the start of a
// text input that tells whether it is UTF-8. Both formats are Windows-1252
// unless the user asks for UTF-8: their files have been Windows-1252 for
// decades, and a guess must never change how an old file is read.

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/format_settings.h"
#include "formats/parse/text_reader.h"
#include "formats/run_notes.h"
#include "io/input_file.h"

namespace poi {

// How much of the start of a file the guess looks at.
inline constexpr std::size_t kEncodingSniffBytes = 64 * 1024;

// Whether the input starts with a byte order mark, or its first 64 KiB
// (as far as the buffer holds them) are valid UTF-8 with at least one
// character of more than one byte. Consumes nothing.
bool InputLooksLikeUtf8(InputFile& in);

// For a CSV or ASC reader before its first line: with --encoding utf-8 the
// lines are UTF-8; with no choice made, an input that looks like UTF-8 gets
// the hint, and is read as Windows-1252 as before.
void ChooseLineEncoding(TextReader& text, InputFile& in, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
