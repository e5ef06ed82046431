#pragma once
// GPX 1.1's own elements of a point beyond name and description, and the
// values that their schema types accept. A property goes into its element
// only where the schema takes its value as it is; every other value stays
// in our namespace, so that the file stays valid and the value comes back.
// The checks are stricter than the schema where that keeps them simple
// (four-digit years, no 24:00:00): a value they refuse is kept all the same.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace poi {

enum class GpxValueType : std::uint8_t {
  String,       // xsd:string: any text that XML can hold
  Decimal,      // xsd:decimal: 12, -0.5, .5, +1.
  DateTime,     // xsd:dateTime: 2024-05-01T12:30:00Z
  Degrees,      // degreesType: a decimal from 0 up to, not including, 360
  Fix,          // fixType: none, 2d, 3d, dgps, pps
  Count,        // xsd:nonNegativeInteger
  DgpsStation,  // dgpsStationType: an integer from 0 to 1023
};

// Where an element stands among name, cmt, desc and link, which are no
// properties of their own.
enum class GpxPlace : std::uint8_t { BeforeName, AfterDesc, AfterLinks };

struct GpxElement {
  std::string_view name;  // the element, and the key of its property
  GpxValueType type;
  GpxPlace place;
};

// The elements of wptType that hold one value each, in the schema's order.
// `cmt` is not among them: it takes part in the remark (see the reader).
std::span<const GpxElement> GpxElements();
inline constexpr std::size_t kGpxElementCount = 14;

// The index in GpxElements() of the element of that name, or -1.
int GpxElementIndex(std::string_view name);

// Whether the element's value is a number, which GeoJSON gives back as one.
bool IsNumeric(GpxValueType type);

// Whether the element's schema type accepts `value` exactly as it is
// written, without blanks around it.
bool GpxValueFits(GpxValueType type, std::string_view value);

// Whether xsd:anyURI, as libxml2 checks it, accepts `value`: a URI
// reference of RFC 3986 (non-ASCII letters allowed), without brackets.
bool GpxLinkFits(std::string_view value);

// A JSON number, for the numeric elements that GeoJSON gives back as
// numbers: -0.5, 12; not +1, .5 or 1. (which the schema takes).
bool IsJsonNumber(std::string_view text);

// Whether `text` is one JSON value (RFC 8259), blanks around it allowed.
// `stack` only saves allocations.
bool IsJsonValue(std::string_view text, std::string& stack);

}  // namespace poi
