#include "formats/osm/osm_format.h"
#include "formats/parse/sniff.h"

namespace poi {

Identified IdentifyOsm(std::string_view head) {
  // A PBF file starts with the length of its first block's header (four
  // bytes) and that header, whose first field is the type "OSMHeader".
  if (head.size() >= 15 && head.substr(4, 11) == "\x0A\x09OSMHeader") return Identified::Yes;
  if (XmlRootName(head) == "osm") return Identified::Yes;
  // The query service's JSON: its objects in "elements", and no GeoJSON.
  bool features = false;
  if (JsonObjectHasArray(head, "elements") && JsonObjectType(head, &features).empty() && !features) {
    return Identified::Yes;
  }
  return Identified::No;
}

}  // namespace poi
