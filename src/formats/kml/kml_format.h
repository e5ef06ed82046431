#pragma once
// KML 2.2: each POI a Placemark with a Point, its name and description,
// a readable address, and every field and property as ExtendedData.
// Placemarks are read at any depth of Documents and Folders: a Point or the
// points of a MultiGeometry each give a POI; lines and areas give one with
// --areas and are otherwise skipped, each with a warning that names it.

#include <memory>

#include "formats/parse/sniff.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "io/input_file.h"
#include "io/output_file.h"

namespace poi {

// Whether a file's first bytes are this format's.
Identified IdentifyKml(std::string_view head);

std::unique_ptr<RecordReader> MakeKmlReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordWriter> MakeKmlWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
