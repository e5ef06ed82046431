/*
 * Picks the run's formats: a named input format is taken as it is; otherwise the path proposes a
 * readable one and identification by content stays on.
 */
#include "run/format_choice.h"

namespace poi {

void ChooseInputFormat(RunSettings& settings, const FileFormat* given) {
  if (given != nullptr) {
    settings.inputFormat = given;
    return;
  }
  // Standard input has no name to propose a format, so its content alone decides.
  const bool standardInput = settings.dashIsStdio && settings.inputPath == "-";
  const FileFormat* f = standardInput ? nullptr : FormatOfPath(settings.inputPath);
  settings.inputFormat = f != nullptr && f->canRead() ? f : nullptr;
  settings.identifyInput = true;
}

const FileFormat* WritableFormatOfPath(std::string_view path) {
  const FileFormat* f = FormatOfPath(path);
  return f != nullptr && f->canWrite() ? f : nullptr;
}

}  // namespace poi
