#include "formats/dat/dat_format.h"

namespace poi {

Identified IdentifyDat(std::string_view head) {
  // A record starts with its header text in 16-bit units: printable low
  // bytes, zero high bytes, ended by a zero unit. Text formats have no zero
  // byte at all.
  if (head.find('\0') == std::string_view::npos) return Identified::No;
  std::size_t i = 0;
  for (; i + 1 < head.size(); i += 2) {
    const auto low = static_cast<unsigned char>(head[i]);
    if (low == 0) break;
    if (head[i + 1] != 0 || low < 0x20) return Identified::No;
  }
  if (i + 1 >= head.size()) return Identified::Maybe;  // the first text goes on beyond the start
  // Our writer gives even an empty header a blank.
  return i > 0 && head[i + 1] == 0 ? Identified::Yes : Identified::No;
}

}  // namespace poi
