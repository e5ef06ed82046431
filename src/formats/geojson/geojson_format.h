#pragma once
// GeoJSON (RFC 7946): a FeatureCollection whose Features are Points, with
// name, description, the address as addr:*, the rest of the record's fields
// as properties of our prefix, and then the record's own properties. Read
// are Points, MultiPoints (a record per point) and, with --areas, lines and
// areas as one point each; every other feature is skipped with a warning
// that names it. The sequence form (RFC 8142) holds one Feature per text;
// newline-delimited Features are read as well.

#include <memory>

#include "formats/parse/sniff.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "io/input_file.h"
#include "io/output_file.h"

namespace poi {

// Whether a file's first bytes are a GeoJSON text, or a sequence.
Identified IdentifyGeoJson(std::string_view head);
Identified IdentifyGeoJsonSeq(std::string_view head);

std::unique_ptr<RecordReader> MakeGeoJsonReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordWriter> MakeGeoJsonWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordReader> MakeGeoJsonSeqReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordWriter> MakeGeoJsonSeqWriter(OutputFile& out, const FormatSettings& settings,
                                                   RunNotes& notes);

}  // namespace poi
