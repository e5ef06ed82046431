/*
 * Judges a file's first bytes as ASC. Blank lines and lines starting with ';' are skipped, and the
 * first other line alone decides: it needs two numbers, each ending at a comma, then a quote after
 * blanks. A head holding only comments gives Maybe, and an empty one gives No.
 */
#include "formats/asc/asc_format.h"
#include "poi/coord_text.h"
#include "poi/errors.h"

namespace poi {

Identified IdentifyAsc(std::string_view head) {
  // Comment lines first, then data lines: X  , Y  , "Name;Remark".
  bool comments = false;
  while (!head.empty()) {
    const std::size_t end = head.find_first_of("\r\n");
    std::string_view line = head.substr(0, end);
    head.remove_prefix(end == std::string_view::npos ? head.size() : end + 1);
    // Splitting at CR and at LF separately leaves an empty line inside each CR LF, which is
    // skipped here.
    if (line.empty() || line.front() == ';') {
      comments |= !line.empty();
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      const std::size_t comma = line.find(',');
      if (comma == std::string_view::npos) return Identified::No;
      std::string_view number = line.substr(0, comma);
      while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
      try {
        ParseCoordinate(number);
      } catch (const PoiError&) {
        return Identified::No;
      }
      line.remove_prefix(comma + 1);
    }
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    return line.starts_with('"') ? Identified::Yes : Identified::No;
  }
  return comments ? Identified::Maybe : Identified::No;
}

}  // namespace poi
