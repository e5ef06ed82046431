#pragma once
// CSV: one POI per line, Name,Remark,X,Y,PostCode,City,Street,HouseNumber.
// No header line, no comments, nothing escaped.

#include <memory>

#include "formats/parse/text_reader.h"
#include "formats/parse/sniff.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "formats/text_out.h"
#include "io/output_file.h"
#include "poi/coord_text.h"
#include "poi/poi_record.h"

namespace poi {

// Reads one line (as UTF-8, see TextReader) into the cleared record and returns the number of fields
// the line held, 8 when it held every field and nothing more. Throws
// ConversionError or FloatOverflowError for a bad X or Y, leaving the
// fields set before it.
int ReadCsvRecord(TextReader& in, PoiRecord& record);

// Appends one line for the record, X and Y in the given text form, the
// texts in the file's encoding through `text`.
void WriteCsvRecord(OutputFile& out, const PoiRecord& record, CoordTextForm form, TextOut& text);
// The same line, appended to a buffer.
void AppendCsvLine(std::string& b, const PoiRecord& record, CoordTextForm form, TextOut& text);

// Whether a file's first bytes are this format's.
Identified IdentifyCsv(std::string_view head);

std::unique_ptr<RecordReader> MakeCsvReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordWriter> MakeCsvWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
