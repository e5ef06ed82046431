/*
 * Copies a PoiRecord into a PreviewRecord that holds plain strings: every text field, every
 * coordinate as text, and every key/value property. The table kShownFields then gives each of the
 * kShownFieldCount display positions either a text slot or a coordinate slot. ShownFieldName and
 * ShownFieldText both read that table, so a position's name and value always refer to the same
 * slot.
 */
#include "app/shown_record.h"

namespace poi {
namespace {

struct ShownField {
  bool isText;
  TextField text;
  Coord coord;
};
// Entries in reading order. Where isText is false, only coord is used and text is a placeholder.
constexpr ShownField kShownFields[] = {
    {true, TextField::Name, Coord::X},         {true, TextField::Remark, Coord::X},
    {false, TextField::Name, Coord::X},        {false, TextField::Name, Coord::Y},
    {true, TextField::Street, Coord::X},       {true, TextField::HouseNumber, Coord::X},
    {true, TextField::PostCode, Coord::X},     {true, TextField::City, Coord::X},
    {true, TextField::Header, Coord::X},       {true, TextField::Extra7, Coord::X},
    {true, TextField::Extra9, Coord::X},       {false, TextField::Name, Coord::X2},
    {false, TextField::Name, Coord::Y2},
};
// Keeps the table and the header's count in step, so that a position below kShownFieldCount always
// has an entry.
static_assert(std::size(kShownFields) == kShownFieldCount);
// Indexed by the Coord value, so this order must match the enum's order.
constexpr std::string_view kCoordNames[] = {"X", "Y", "X2", "Y2"};

}  // namespace

PreviewRecord ShownRecordOf(const PoiRecord& record) {
  PreviewRecord shown;
  // Assumes TextField values run from 0 to kTextFieldCount - 1. The same holds for Coord on the
  // next line.
  for (std::size_t i = 0; i < kTextFieldCount; ++i) shown.texts[i] = record.text(static_cast<TextField>(i));
  for (std::size_t i = 0; i < kCoordCount; ++i) shown.coords[i] = record.CoordText(static_cast<Coord>(i));
  for (std::size_t i = 0; i < record.propertyCount(); ++i) {
    const Property p = record.property(i);
    shown.properties.emplace_back(p.key, p.value);
  }
  return shown;
}

std::string_view ShownFieldName(std::size_t i) {
  const ShownField& f = kShownFields[i];
  // i must be below kShownFieldCount. For example, i = 3 is {false, Name, Y}, so it reads "Y" from
  // kCoordNames.
  return f.isText ? TextFieldName(f.text) : kCoordNames[static_cast<std::size_t>(f.coord)];
}

const std::string& ShownFieldText(const PreviewRecord& record, std::size_t i) {
  const ShownField& f = kShownFields[i];
  // Returns a reference into record, which stays valid only while record lives.
  return f.isText ? record.texts[static_cast<std::size_t>(f.text)] : record.coords[static_cast<std::size_t>(f.coord)];
}

}  // namespace poi
