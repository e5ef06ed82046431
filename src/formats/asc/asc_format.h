#pragma once
// ASC: one POI per data line, X  , Y  , "Name<separator>Remark". Lines that
// start with ';' are comments; lines of 10 characters or fewer are skipped.

#include <memory>

#include "formats/format_settings.h"
#include "formats/parse/text_reader.h"
#include "formats/parse/sniff.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "formats/text_out.h"
#include "io/output_file.h"
#include "poi/coord_text.h"
#include "poi/poi_record.h"

namespace poi {

// Reads lines up to and including the next data line and parses it into the
// cleared record. Returns false when the input ends before a data line; the
// record then holds only the last line read. Throws ConversionError or
// FloatOverflowError for a bad X or Y.
bool ReadAscRecord(TextReader& in, PoiRecord& record, char separator);

// Appends one data line for the record, the texts in the file's encoding
// through `text`.
void WriteAscRecord(OutputFile& out, const PoiRecord& record, CoordTextForm form, char separator, TextOut& text);
// The same line, appended to a buffer.
void AppendAscLine(std::string& b, const PoiRecord& record, CoordTextForm form, char separator, TextOut& text);

// --separator.
std::span<const FormatOption> AscOptions();

// Whether a file's first bytes are this format's.
Identified IdentifyAsc(std::string_view head);

std::unique_ptr<RecordReader> MakeAscReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordWriter> MakeAscWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
