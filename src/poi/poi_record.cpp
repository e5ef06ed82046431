#include "poi/poi_record.h"

#include "poi/coord_text.h"

namespace poi {

namespace {

constexpr std::string_view kTextFieldNames[kTextFieldCount] = {
    "Header", "Name", "Bemerkung", "Hausnummer", "Strasse", "Stadt", "Feld 7", "Postleitzahl", "Feld 9", "Zeile"};

}  // namespace

std::string_view TextFieldName(TextField f) { return kTextFieldNames[static_cast<std::size_t>(f)]; }

void PoiRecord::Clear() {
  for (auto& t : texts_) t.clear();
  coords_ = {};
  shownMask_ = 0;
  ++revision_;
}

void PoiRecord::SetText(TextField f, std::string_view value) {
  // find, not memchr: an empty view may have no data pointer at all, and
  // memchr must never be handed a null one.
  AssignText(f, value.substr(0, value.find('\0')));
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
