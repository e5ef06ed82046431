#include "poi/poi_record.h"

#include <cstring>

#include "poi/coord_text.h"

namespace poi {

void PoiRecord::Clear() {
  for (auto& t : texts_) t.clear();
  coords_ = {};
  shownMask_ = 0;
  ++revision_;
}

void PoiRecord::SetText(TextField f, std::string_view value) {
  if (const void* zero = std::memchr(value.data(), 0, value.size())) {
    value = value.substr(0, static_cast<const char*>(zero) - value.data());
  }
  AssignText(f, value);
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
