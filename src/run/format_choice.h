#pragma once
// How the formats of a run follow from its arguments and paths, the same in
// every front end: a format given by name wins, else a path's name
// proposes one, and for an input its content decides.

#include <string_view>

#include "formats/format_table.h"
#include "run/run_settings.h"

namespace poi {

// The input's format as every front end chooses it: `given` (poiconv's
// --from) wins and is taken as it is for every input; without it the
// first input's name proposes a format and its content decides
// (identifyInput), and the run does the same for each further input by
// its own name.
void ChooseInputFormat(RunSettings& settings, const FileFormat* given);

// The format that an output's name chooses, where that format can be
// written; null otherwise.
const FileFormat* WritableFormatOfPath(std::string_view path);

}  // namespace poi
