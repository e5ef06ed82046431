/*
 * Accepts a head whose XML root element is named gpx, with or without a prefix.
 */
#include "formats/gpx/gpx_format.h"
#include "formats/parse/sniff.h"

namespace poi {

Identified IdentifyGpx(std::string_view head) {
  const std::string_view root = XmlRootName(head);
  return root == "gpx" || root.ends_with(":gpx") ? Identified::Yes : Identified::No;
}

}  // namespace poi
