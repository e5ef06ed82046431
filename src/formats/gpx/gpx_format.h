#pragma once
// GPX 1.1: each POI a waypoint (<wpt>) with name, comment and description,
// the record's properties in GPX's own elements where the schema has one
// for them (ele, time, link, sym, ...), and the rest of the record in flat
// elements of our namespace inside <extensions>. Reading keeps GPX's own
// elements and the leaves of other programs' extensions as properties.
// Route and track points are read when asked for.

#include <memory>

#include "formats/format_settings.h"
#include "formats/parse/sniff.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "io/input_file.h"
#include "io/output_file.h"

namespace poi {

// --gpx-points.
std::span<const FormatOption> GpxOptions();

// Whether a file's first bytes are this format's.
Identified IdentifyGpx(std::string_view head);

std::unique_ptr<RecordReader> MakeGpxReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordWriter> MakeGpxWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
