/*
 * Recognizes KML by its XML root element, bare or with any namespace prefix.
 */
#include "formats/kml/kml_format.h"
#include "formats/parse/sniff.h"

namespace poi {

Identified IdentifyKml(std::string_view head) {
  const std::string_view root = XmlRootName(head);
  return root == "kml" || root.ends_with(":kml") ? Identified::Yes : Identified::No;
}

}  // namespace poi
