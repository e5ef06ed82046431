/*
 * Checks the storage rules of PoiRecord. Clear empties every text and resets each coordinate to a
 * positive zero that shows no text. Texts end at their first zero byte but keep 8-bit bytes. A
 * coordinate's shown text stays when only its value changes. The revision counter rises with every
 * change, including Clear.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "poi/poi_record.h"

namespace poi {
namespace {

TEST(PoiRecord, ClearEmptiesEveryTextAndZeroesTheCoordinates) {
  PoiRecord r;
  for (std::size_t f = 0; f < kTextFieldCount; ++f) r.SetText(static_cast<TextField>(f), "x");
  for (std::size_t c = 0; c < kCoordCount; ++c) r.SetCoordShown(static_cast<Coord>(c), -1.5);
  r.Clear();
  for (std::size_t f = 0; f < kTextFieldCount; ++f) EXPECT_EQ(r.text(static_cast<TextField>(f)), "") << f;
  for (std::size_t c = 0; c < kCoordCount; ++c) {
    // Compares bits because -0.0 == 0.0 holds for doubles, so only the bit pattern tells whether
    // the earlier -1.5 left a negative zero.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.coord(static_cast<Coord>(c))), 0u) << "+0.0 expected";
    EXPECT_EQ(r.CoordText(static_cast<Coord>(c)), "") << "a cleared coordinate shows nothing, not 0.00000";
  }
}

TEST(PoiRecord, ATextEndsAtItsFirstZeroByte) {
  PoiRecord r;
  // The length argument keeps the embedded zero byte, which a plain literal would already cut off.
  r.SetText(TextField::Name, std::string("Dom\0Kirche", 10));
  EXPECT_EQ(r.text(TextField::Name), "Dom");
  r.SetText(TextField::Name, std::string("\0abc", 4));
  EXPECT_EQ(r.text(TextField::Name), "");
  r.SetText(TextField::Name, "K\xF6ln");
  EXPECT_EQ(r.text(TextField::Name), "K\xF6ln") << "8-bit bytes are kept as they are";
}

TEST(PoiRecord, ShownCoordinateKeepsItsTextWhenTheValueChanges) {
  PoiRecord r;
  r.SetCoordShown(Coord::X, 10.0);
  r.SetCoord(Coord::X, 1111951.7);  // as a projection does
  // The text keeps the shown 10.0 at five places, not the projected value.
  EXPECT_EQ(r.CoordText(Coord::X), "10.00000");
  EXPECT_EQ(r.x(), 1111951.7);
  r.SetCoord(Coord::X2, 10.0);
  EXPECT_EQ(r.CoordText(Coord::X2), "") << "a value that was only set is not shown";
}

TEST(PoiRecord, RevisionRisesWithEveryChange) {
  PoiRecord r;
  auto before = r.revision();
  r.SetText(TextField::City, "Ulm");
  EXPECT_GT(r.revision(), before);
  before = r.revision();
  r.Clear();
  EXPECT_GT(r.revision(), before);
}

}  // namespace
}  // namespace poi
