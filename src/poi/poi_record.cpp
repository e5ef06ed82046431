#include "poi/poi_record.h"

#include <cstdint>

#include "poi/coord_text.h"
#include "poi/errors.h"

namespace poi {

namespace {

constexpr std::string_view kTextFieldNames[kTextFieldCount] = {
    "Header", "Name", "Bemerkung", "Hausnummer", "Strasse", "Stadt", "Feld 7", "Postleitzahl", "Feld 9", "Zeile"};

}  // namespace

std::string_view TextFieldName(TextField f) { return kTextFieldNames[static_cast<std::size_t>(f)]; }

void PoiRecord::Clear() {
  for (auto& t : texts_) t.clear();
  propertyText_.clear();
  properties_.clear();
  coords_ = {};
  shownMask_ = 0;
  ++revision_;
}

void PoiRecord::SetText(TextField f, std::string_view value) {
  // find, not memchr: an empty view may have no data pointer at all, and
  // memchr must never be handed a null one.
  AssignText(f, value.substr(0, value.find('\0')));
}

void PoiRecord::AddProperty(std::string_view key, std::string_view value, PropertyKind kind) {
  // The spans hold 32-bit offsets: a single element with more than 4 GiB
  // of properties is refused rather than cut.
  if (propertyText_.size() + key.size() + value.size() > UINT32_MAX) {
    throw PoiError("Die Eigenschaften eines Datensatzes sind größer als 4 GiB");
  }
  const auto at = static_cast<std::uint32_t>(propertyText_.size());
  propertyText_.append(key).append(value);
  properties_.push_back({at, static_cast<std::uint32_t>(key.size()), static_cast<std::uint32_t>(value.size()), kind});
  ++revision_;
}

std::optional<std::string_view> PoiRecord::FindProperty(std::string_view key) const {
  for (std::size_t i = 0; i < properties_.size(); ++i) {
    const Property p = property(i);
    if (p.key == key) return p.value;
  }
  return std::nullopt;
}

void PoiRecord::RemoveProperty(std::size_t i) {
  // The text stays where it is until the next Clear(); only the span goes.
  properties_.erase(properties_.begin() + static_cast<std::ptrdiff_t>(i));
  ++revision_;
}

void PoiRecord::SetCoordShown(Coord c, double value) {
  coords_[Index(c)] = value;
  shown_[Index(c)] = value;
  shownMask_ |= static_cast<std::uint8_t>(1u << Index(c));
  ++revision_;
}

std::string PoiRecord::CoordText(Coord c) const {
  if (!(shownMask_ & (1u << Index(c)))) return {};
  return FormatCoordinate(shown_[Index(c)], kShownPrecision, kShownDecimals);
}

}  // namespace poi
