#pragma once
// The nodes of an uncompressed .osm file, read with our own XML push parser
// rather than libosmium's: it hands on every POI before a damaged spot, with
// the line of the damage, and it reads standard input, which libosmium
// cannot be shown before it reads.

#include <memory>

#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "io/input_file.h"

namespace poi {

std::unique_ptr<RecordReader> MakeOsmXmlNodeReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
