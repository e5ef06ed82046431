#pragma once
// The options of the run: those that span formats. The options of a single
// format sit in its entry of the format table.

#include <span>

#include "formats/option_spec.h"
#include "run/run_settings.h"

namespace poi {

using RunOption = OptionSpec<RunSettings>;

std::span<const RunOption> RunOptions();

}  // namespace poi
