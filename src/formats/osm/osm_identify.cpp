#include "formats/osm/osm_format.h"
#include "formats/parse/sniff.h"

namespace poi {

Identified IdentifyOsm(std::string_view head) {
  // A PBF file starts with the length of its first block's header (four
  // bytes) and that header, whose first field is the type "OSMHeader".
  if (head.size() >= 15 && head.substr(4, 11) == "\x0A\x09OSMHeader") return Identified::Yes;
  return XmlRootName(head) == "osm" ? Identified::Yes : Identified::No;
}

}  // namespace poi
