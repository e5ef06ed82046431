/*
 * Judges a file's first bytes as CSV by the first line alone. It needs a Name, quoted or up to a
 * comma, then three comma-ended fields, of which the second and third must parse as X and Y.
 */
#include "formats/csv/csv_format.h"
#include "poi/coord_text.h"
#include "poi/errors.h"

namespace poi {
namespace {

bool IsNumber(std::string_view text) {
  try {
    ParseCoordinate(text);
    return true;
  } catch (const PoiError&) {
    return false;
  }
}

}  // namespace

Identified IdentifyCsv(std::string_view head) {
  // The first line: Name (maybe quoted), Remark, X, Y, and more fields.
  std::string_view line = head.substr(0, head.find_first_of("\r\n\x1A"));
  // A line that fills a head of 64 KiB or more, with no end in sight, gives Maybe.
  if (line.size() == head.size() && head.size() >= 64 * 1024) return Identified::Maybe;
  if (line.starts_with('"')) {
    const std::size_t quote = line.find('"', 1);
    if (quote == std::string_view::npos) return Identified::No;
    // Skips the closing quote and the one character after it, as the reader does.
    line.remove_prefix(std::min(quote + 2, line.size()));
  } else {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return Identified::No;
    line.remove_prefix(comma + 1);
  }
  std::string_view fields[3];
  for (std::string_view& f : fields) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return Identified::No;
    f = line.substr(0, comma);
    line.remove_prefix(comma + 1);
  }
  return IsNumber(fields[1]) && IsNumber(fields[2]) ? Identified::Yes : Identified::No;
}

}  // namespace poi
