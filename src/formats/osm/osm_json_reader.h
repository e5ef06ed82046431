#pragma once
// OSM data as the query service answers in JSON:
//   {"version":0.6,"generator":"Overpass API …","osm3s":{…},"elements":[…]}
// Nodes with tags give records as the nodes of OSM XML do. With --areas a
// way or relation gives its point from what the query had the service add:
// its "center" (out center), else its "geometry" (out geom), a point inside
// where that closes to an area and the middle of the line otherwise, else
// the middle of its "bounds". Without --areas the named ones are counted.

#include <memory>

#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "io/input_file.h"

namespace poi {

std::unique_ptr<RecordReader> MakeOsmJsonReader(InputFile& in, const FormatSettings& settings, RunNotes& notes);

}  // namespace poi
