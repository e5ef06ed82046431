#pragma once
// Tables as spreadsheet programs read and write them: one row per POI,
// fields separated by ';', ',' or a tab, quoted as RFC 4180 says, a header
// row whose names say which column holds what, UTF-8 or Windows-1252.
//
// Reading takes the separator from the first line and the encoding from
// the first 64 KiB unless they are given, knows German and English column
// names in any order, reads decimal commas and degrees with minutes and
// seconds, and skips empty lines. Every other column holds a property of
// the records under its name. Writing gives a header row with German
// names, every field of the record and a column for each property key of
// the first records, ';' and decimal commas, UTF-8 with a byte order mark
// and CR LF line ends: what a spreadsheet opens right, and what this
// reader reads back as the same records.

#include <cstddef>
#include <memory>

#include "formats/format_settings.h"
#include "formats/parse/sniff.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "io/input_file.h"
#include "io/output_file.h"

namespace poi {

// --delimiter, --precision, --lenient and --columns.
std::span<const FormatOption> TableOptions();

// The writer keeps back the first records, up to this many or this many
// bytes of their rows, to name the columns of their property keys in the
// header; a key that first shows up after them gets no column.
inline constexpr std::size_t kTableHeldRecords = 1000;
inline constexpr std::size_t kTableHeldBytes = std::size_t{4} << 20;

// Whether a file's first bytes are this format's.
Identified IdentifyTable(std::string_view head);

// The byte order mark of UTF-16 that the start holds (little endian, or
// big endian as *bigEndian says), or empty for none.
std::string_view Utf16ByteOrderMark(std::string_view head, bool* bigEndian);

std::unique_ptr<RecordReader> MakeTableReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordWriter> MakeTableWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
