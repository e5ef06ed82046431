#pragma once
// Looks at the first bytes of a file to tell its format, as GIS libraries'
// drivers do before they open a file. Each looks past what may come first:
// a byte order mark, blank lines, an XML declaration, comments and a
// DOCTYPE; a JSON object may name its type after all its other members.

#include <cstdint>
#include <string_view>

namespace poi {

// How sure a format is that the first bytes are its own.
enum class Identified : std::uint8_t { No, Maybe, Yes };

// The start without a UTF-8 byte order mark.
std::string_view WithoutByteOrderMark(std::string_view head);

// The name of the root element of an XML document (with its prefix, if
// any: "kml:kml"), or empty when the start is no XML or the root lies
// beyond it.
std::string_view XmlRootName(std::string_view head);

// The value of the member "type" of the JSON object that the start opens,
// or empty when it is no JSON object or names no type within the start.
// `hasFeatures` tells whether it has a member "features" (a
// FeatureCollection that names its type last, beyond the start).
std::string_view JsonObjectType(std::string_view head, bool* hasFeatures = nullptr);

// Whether the JSON object that the start opens has a member of this name
// whose value is an array, within the start.
bool JsonObjectHasArray(std::string_view head, std::string_view name);

}  // namespace poi
