#pragma once
// DAT: a plain sequence of binary records. Each holds nine zero-terminated
// strings of 16-bit little-endian units, an 8-byte block, the doubles X, Y,
// X2, Y2 (little-endian) and a 16-byte block. No header, no count.

#include <cstdint>
#include <memory>

#include "formats/parse/sniff.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "formats/text_out.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "poi/poi_record.h"

namespace poi {

// A text unit above 0xFF, of which the reader keeps only the low byte (a
// unit 00 xx ends its string); unit 0 means there was none.
struct DatHighUnit {
  TextField field = TextField::Header;
  std::uint16_t unit = 0;
};

// Reads the next record into the cleared record, its Windows-1252 texts as
// UTF-8. A record cut short by the
// end of the file ends there: the fields it does not reach stay cleared.
// Throws FloatInvalidError for a coordinate that is a signalling NaN.
// Returns the record's first unit above 0xFF.
DatHighUnit ReadDatRecord(InputFile& in, PoiRecord& record);

// Appends one record, its texts in Windows-1252 through `text`.
void WriteDatRecord(OutputFile& out, const PoiRecord& record, TextOut& text);

// Whether a file's first bytes are this format's.
Identified IdentifyDat(std::string_view head);

std::unique_ptr<RecordReader> MakeDatReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordWriter> MakeDatWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
