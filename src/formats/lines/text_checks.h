#pragma once
// The look that text writers take at a record's texts before they write
// them, for the warnings about texts that will not read back the same or
// that hold control characters. The scan is a few vector compares per text;
// only a text that holds something suspect is looked at closely.

#include <initializer_list>
#include <string_view>

#include "formats/run_notes.h"
#include "poi/poi_record.h"

namespace poi {

// Control characters that a text format writes as they are and that do not
// belong in a text: the C0 controls and DEL. The tab counts as an ordinary
// character; line ends are the caller's business.
inline bool IsControlCharacter(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// Whether text holds a byte below 0x20, DEL, a or b: the quick test
// whether a closer look is needed. One vector compare for a short text.
bool HasControlOr(std::string_view text, char a, char b);

// Warns (Warning::ControlCharacter) when one of the fields holds a control
// character other than those in `handled`, which the format quotes or
// warns about in its own way.
void CheckControlCharacters(const PoiRecord& record, std::initializer_list<TextField> fields,
                            std::string_view handled, RunNotes& notes);
// The same for one text of a field, found suspect by HasControlOr.
void WarnControlCharacter(std::string_view text, TextField field, std::string_view handled, RunNotes& notes);

// The CSV writer's quick look at the line it has just written, without its
// line end: true when it holds seven commas and neither a quote nor a
// control character, so that every text reads back as it is. Otherwise
// CheckCsvTexts looks at the texts.
bool CsvLineIsPlain(std::string_view line);

// The CSV writer's check: warns (Warning::CsvLineWontReadBack) when the
// line written for the record will not read back as the same record, and
// (Warning::ControlCharacter) for the other control characters.
void CheckCsvTexts(const PoiRecord& record, RunNotes& notes);

}  // namespace poi
