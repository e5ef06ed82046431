#pragma once
// The addresses that other programs put into a waypoint's extensions, taken
// for the record's address fields where those are still empty:
// - Garmin's <gpxx:Address> (also <wptx1:Address>) with StreetAddress,
//   City, State, Country and PostalCode. The first StreetAddress becomes
//   the street, split into street and house number where it ends in one
//   ("Hauptstraße 5a"); City and PostalCode fill city and post code. State,
//   Country and a second StreetAddress have no field and stay properties.
// - OsmAnd's <osmand:address>, one line of free text as OsmAnd's own
//   search gives it: "Floyd Avenue (The Fan) 907, Richmond". Only that form
//   is taken apart, street (and number) before the one comma and city after
//   it, and only when all of those fields are empty; any other text (no
//   comma, several, a country at the end) stays whole as the property, so
//   that nothing is guessed wrongly. <osmand:postcode> fills the post code.
// Each element travels through the builder as a property first (under its
// prefix as the file writes it, "gpxx:City"), so that a field given by the
// file itself in any other way (our own poi:city, GDAL's ogr:city) wins;
// Apply() then moves what fits from the record's properties into its
// fields. What does not fit stays a property under that key.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "poi/poi_record.h"

namespace poi {

enum class GpxAddressPart : std::uint8_t { GarminStreet, GarminCity, GarminPostCode, OsmandAddress, OsmandPostCode };
inline constexpr std::size_t kGpxAddressPartCount = 5;

// The part that an element of an extension stands for, or nullopt.
std::optional<GpxAddressPart> GpxAddressPartOf(std::string_view ns, std::string_view local);

// "Hauptstraße 5a" → "Hauptstraße", "5a": false where the text does not end
// in a blank and a house number (a digit first, then letters, digits, '/'
// or '-', at most 8 characters).
bool SplitHouseNumber(std::string_view text, std::string_view& street, std::string_view& number);

// The address parts of one waypoint.
class GpxAddress {
 public:
  void Clear() { found_ = 0; }
  // The element of a part went to the builder under this key; the first
  // element of each part counts.
  void Found(GpxAddressPart part, std::string_view key);
  // Moves each part found from the record's properties into its field,
  // where the field is empty.
  void Apply(PoiRecord& record) const;

 private:
  std::array<std::string, kGpxAddressPartCount> keys_;
  std::uint8_t found_ = 0;
};

}  // namespace poi
