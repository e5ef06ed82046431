#include "run/same_file.h"

#include "formats/system_file.h"
#include "poi/cp1252.h"

namespace poi {

bool SameFile(const std::string& input, const std::string& output, bool dashIsStdio) {
  const bool inStd = dashIsStdio && input == "-";
  const bool outStd = dashIsStdio && output == "-";
  if (!inStd && !outStd && FoldPathCase(input) == FoldPathCase(output)) return true;
  const auto in = inStd ? IdentityOfStandardStream(false) : IdentityOf(input);
  const auto out = outStd ? IdentityOfStandardStream(true) : IdentityOf(output);
  // Only a plain file can be emptied by opening the output.
  return in && out && in->regular && in->SameFileAs(*out);
}

}  // namespace poi
