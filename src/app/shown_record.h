#pragma once
// A record as the window's tables show it, copied off the run's thread:
// the dialog's preview and the map's details of a clicked point.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "poi/poi_record.h"

namespace poi {

// Its texts and coordinates as the run showed them, and its properties.
struct PreviewRecord {
  std::array<std::string, kTextFieldCount> texts;
  std::array<std::string, kCoordCount> coords;
  std::vector<std::pair<std::string, std::string>> properties;
};

PreviewRecord ShownRecordOf(const PoiRecord& record);

// The fields in the order people read them, each with its name: every
// text but the raw line, and the four coordinates.
constexpr std::size_t kShownFieldCount = 13;
std::string_view ShownFieldName(std::size_t i);
const std::string& ShownFieldText(const PreviewRecord& record, std::size_t i);

}  // namespace poi
