/*
 * Moves address values from GPX extension properties into the record's street, house number, city
 * and post code fields. GpxAddressPartOf maps a namespace and a local name to a part. For each
 * part, Found keeps the key of the first element in found_ and keys_. After the record is built,
 * Apply finds that key among the properties and fills the field only where it is empty. The
 * property is removed only when its value was taken. When a field they need is already set, the
 * Fill helpers return false and change nothing.
 */
#include "formats/gpx/gpx_address.h"

namespace poi {
namespace {

using T = TextField;
using Part = GpxAddressPart;

// Garmin writes the same address element in two extensions.
constexpr std::string_view kGarminNamespaces[] = {"http://www.garmin.com/xmlschemas/GpxExtensions/v3",
                                                  "http://www.garmin.com/xmlschemas/WaypointExtension/v1"};
constexpr std::string_view kOsmandNamespace = "https://osmand.net";

constexpr std::size_t kMaxHouseNumber = 8;

bool IsHouseNumber(std::string_view s) {
  // The first character must be a digit, so "5a" and "12/3" fit but "a5" does not. Nine or more
  // characters never fit.
  if (s.empty() || s.size() > kMaxHouseNumber || s.front() < '0' || s.front() > '9') return false;
  for (char c : s) {
    const bool fits = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' ||
                      c == '-';
    if (!fits) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first property of that key, or the count.
std::size_t FindIndex(const PoiRecord& record, std::string_view key) {
  const std::size_t n = record.propertyCount();
  for (std::size_t i = 0; i < n; ++i) {
    if (record.property(i).key == key) return i;
  }
  return n;
}

// Street and house number from "Street Nr", or the whole text as the
// street; false (and nothing set) where the fields it needs are not empty.
bool FillStreet(PoiRecord& record, std::string_view text) {
  if (!record.text(T::Street).empty()) return false;
  std::string_view street, number;
  // Text that does not end in a house number becomes the street whole, and the house number field
  // is left as it is.
  if (SplitHouseNumber(text, street, number)) {
    // The house number field is checked only when there is a number to put into it.
    if (!record.text(T::HouseNumber).empty()) return false;
    record.AssignText(T::Street, street);
    record.AssignText(T::HouseNumber, number);
  } else {
    record.AssignText(T::Street, text);
  }
  return true;
}

bool FillField(PoiRecord& record, TextField field, std::string_view text) {
  if (!record.text(field).empty()) return false;
  record.AssignText(field, text);
  return true;
}

// "Street Nr, City" as OsmAnd writes it, and only that.
bool FillOsmandAddress(PoiRecord& record, std::string_view text) {
  const std::size_t comma = text.find(',');
  // Exactly one comma is required. "Floyd Avenue (The Fan) 907, Richmond" gives the city
  // "Richmond", then the street "Floyd Avenue (The Fan)" and the number "907".
  if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) return false;
  const std::string_view street = text.substr(0, comma);
  std::string_view city = text.substr(comma + 1);
  if (!city.starts_with(' ')) return false;
  city.remove_prefix(1);
  // The city field is checked before FillStreet, so a failure never leaves the street set without
  // the city.
  if (street.empty() || city.empty() || IsBlank(street.front()) || IsBlank(street.back()) || IsBlank(city.front()) ||
      IsBlank(city.back()) || !record.text(T::City).empty()) {
    return false;
  }
  if (!FillStreet(record, street)) return false;
  record.AssignText(T::City, city);
  return true;
}

}  // namespace

std::optional<GpxAddressPart> GpxAddressPartOf(std::string_view ns, std::string_view local) {
  // In a Garmin namespace, any other local name, such as State or Country, gives nullopt at once.
  for (std::string_view garmin : kGarminNamespaces) {
    if (ns != garmin) continue;
    if (local == "StreetAddress") return Part::GarminStreet;
    if (local == "City") return Part::GarminCity;
    if (local == "PostalCode") return Part::GarminPostCode;
    return std::nullopt;
  }
  if (ns == kOsmandNamespace) {
    if (local == "address") return Part::OsmandAddress;
    if (local == "postcode") return Part::OsmandPostCode;
  }
  return std::nullopt;
}

bool SplitHouseNumber(std::string_view text, std::string_view& street, std::string_view& number) {
  const std::size_t blank = text.rfind(' ');
  // The rfind finds the last blank. A text that starts with a blank, has two blanks before the
  // number, or has no blank is not split. A trailing blank leaves an empty number, which
  // IsHouseNumber rejects.
  if (blank == std::string_view::npos || blank == 0 || IsBlank(text[blank - 1]) || IsBlank(text.front())) {
    return false;
  }
  if (!IsHouseNumber(text.substr(blank + 1))) return false;
  street = text.substr(0, blank);
  number = text.substr(blank + 1);
  return true;
}

void GpxAddress::Found(GpxAddressPart part, std::string_view key) {
  const auto bit = static_cast<std::uint8_t>(1u << static_cast<unsigned>(part));
  // A later element of the same part is ignored, so the key of the first one stays.
  if (found_ & bit) return;
  found_ |= bit;
  keys_[static_cast<std::size_t>(part)].assign(key);
}

void GpxAddress::Apply(PoiRecord& record) const {
  for (std::size_t p = 0; p < kGpxAddressPartCount; ++p) {
    // Clear() resets only the mask, so keys_ left over from an earlier waypoint are never read.
    if (!((found_ >> p) & 1u)) continue;
    // Under a key that names a field ("City" without a prefix) the builder
    // has dealt with it already.
    const std::size_t i = FindIndex(record, keys_[p]);
    if (i == record.propertyCount()) continue;
    const std::string_view text = record.property(i).value;
    // A value containing a NUL byte stays a property.
    if (text.find('\0') != std::string_view::npos) continue;
    bool taken = false;
    switch (static_cast<Part>(p)) {
      case Part::GarminStreet: taken = FillStreet(record, text); break;
      case Part::GarminCity: taken = FillField(record, T::City, text); break;
      case Part::GarminPostCode:
      case Part::OsmandPostCode: taken = FillField(record, T::PostCode, text); break;
      case Part::OsmandAddress: taken = FillOsmandAddress(record, text); break;
    }
    // Removing shifts the later indices. That is harmless because each part looks its key up
    // afresh.
    if (taken) record.RemoveProperty(i);
  }
}

}  // namespace poi
