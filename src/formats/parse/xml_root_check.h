#pragma once
// An XML format's reader refuses an input that is no document of its
// format, rather than reading nothing from it: an HTML page saved as
// "karte.kml", JSON or text under a ".gpx". The run has let the name choose
// the format where the content is of no other known format; here the
// content's root element decides.

#include <span>
#include <string_view>

namespace poi {

class InputFile;

// The root elements that a reader takes, by their local names, and the
// title of its format ("KML").
struct XmlRoots {
  std::string_view title;
  std::span<const std::string_view> names;
};

// Looks at the input's start as the reader is made: throws PoiError
// ("seite.kml ist kein KML: das Wurzelelement ist <html> (HTML)",
// "daten.gpx ist kein GPX: sieht aus wie JSON") where the start is plainly
// no XML, or its root element is none of `roots`. A root beyond the start
// is left to the parser and RefuseXmlRoot().
void CheckXmlStart(InputFile& in, const XmlRoots& roots);

// The same refusal of the root element as the parser meets it, written
// "prefix:local" in the message; `detail` follows the element
// (" ohne den Namensraum von KML").
[[noreturn]] void RefuseXmlRoot(const InputFile& in, std::string_view title, std::string_view prefix,
                                std::string_view local, std::string_view detail = {});

}  // namespace poi
