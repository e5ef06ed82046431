#pragma once
// OpenStreetMap: nodes (and with --osm-areas closed ways and multipolygons)
// read as POIs from .osm, .osm.gz, .osm.bz2 and .osm.pbf through libosmium;
// POIs written as nodes into .osm (XML) or .osm.pbf, the variant chosen by
// the output's ending; the query service's JSON answer (osm_json_reader.h)
// too, chosen by its content. The address goes under addr:*, the rest of the record
// under our poi: keys (map_fields.h), so that a round trip keeps every byte.

#include <memory>

#include "formats/format_settings.h"
#include "formats/parse/sniff.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "io/input_file.h"
#include "io/output_file.h"

namespace poi {

// The standard keys of name and remark, as every OSM tool knows them.
inline constexpr char kOsmNameKey[] = "name";
inline constexpr char kOsmDescriptionKey[] = "description";

// --osm-tags and --osm-areas.
std::span<const FormatOption> OsmOptions();

// Whether a file's first bytes are this format's.
Identified IdentifyOsm(std::string_view head);

std::unique_ptr<RecordReader> MakeOsmReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);
std::unique_ptr<RecordWriter> MakeOsmWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
