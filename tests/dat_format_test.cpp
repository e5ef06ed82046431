/*
 * Tests the binary DAT record format. A record is nine texts in a fixed field order, with each
 * byte followed by a zero and two zero bytes ending each text. Then come an 8-byte block, four
 * little-endian doubles for X, Y, X2 and Y2, and a 16-byte block. Units, Le and Record build such
 * bytes, so each test can state its expected file exactly. The tests cover writing, reading record
 * after record, the first unit above 0xFF that ReadDatRecord reports, input cut short, and a value
 * that cannot be shown.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "format_test_util.h"
#include "formats/dat/dat_format.h"
#include "poi/errors.h"

namespace poi {
namespace {

using test::InputOf;
using test::SameBytes;

// A string as the format stores it: each byte followed by a zero, then the
// terminator.
std::string Units(std::string_view text) {
  std::string out;
  for (char c : text) {
    out.push_back(c);
    out.push_back('\0');
  }
  // Two zero bytes form the terminator, so an empty text takes two bytes and "Dom" takes eight.
  out.append(2, '\0');
  return out;
}

// Emits the double's bit pattern least significant byte first, so -0.0, NaN and infinities keep
// their exact bits.
std::string Le(double v) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  std::string out;
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(bits >> (8 * i)));
  return out;
}

// These are the fixed blocks the writer emits whatever was read, as the fixed-block test shows.
const std::string kBlock8("\x01\0\0\0\0\0\0\0", 8);
const std::string kBlock16("\0\0\0\0\x02\0\0\0\x20\0\0\0\0\0\0\0", 16);

// Lays out the texts, the 8-byte block, the four coordinates and the 16-byte block in file order.
// The blocks can be swapped to feed the reader other contents.
std::string Record(const std::vector<std::string>& texts, double x, double y, double x2, double y2,
                   const std::string& block8 = kBlock8, const std::string& block16 = kBlock16) {
  std::string out;
  for (const auto& t : texts) out += Units(t);
  return out + block8 + Le(x) + Le(y) + Le(x2) + Le(y2) + block16;
}

// The nine texts in file order: Header, Name, Remark, HouseNumber, Street, City, Extra7, PostCode,
// Extra9. City is given in Windows-1252 bytes.
const std::vector<std::string> kNine = {"Dynamic POI", "Dom", "Kirche", "4", "Domkloster", "K\xF6ln", "e7", "50667", "e9"};

// A cleared record writes each empty text as a single blank plus terminator, four bytes each, with
// all coordinates zero: 9 × 4 + 8 + 32 + 16 = 92 bytes.
TEST(DatWrite, ClearedRecordIs92Bytes) {
  test::OutputCollector out;
  PoiRecord r;
  WriteDatRecord(out.file, r, test::Cp1252Text());
  std::string expected;
  for (int i = 0; i < 9; ++i) expected += std::string("\x20\0\0\0", 4);
  expected += kBlock8 + std::string(32, '\0') + kBlock16;
  ASSERT_EQ(expected.size(), 92u);
  EXPECT_TRUE(SameBytes(expected, out.bytes()));
}

TEST(DatWrite, TextsAsUnitsAndDoublesLittleEndian) {
  test::OutputCollector out;
  PoiRecord r;
  const TextField order[] = {TextField::Header, TextField::Name,   TextField::Remark,
                             TextField::HouseNumber, TextField::Street, TextField::City,
                             TextField::Extra7, TextField::PostCode, TextField::Extra9};
  // The record holds UTF-8 texts, and the written bytes must equal the Windows-1252 texts of kNine
  // widened to units.
  for (int i = 0; i < 9; ++i) r.SetText(order[i], test::U8(kNine[i]));
  // Line is not one of the nine stored texts, so it must not appear in the output.
  r.SetText(TextField::Line, "never written");
  r.SetCoord(Coord::X, 1.0);
  r.SetCoord(Coord::Y, -0.0);
  r.SetCoord(Coord::X2, 6.95);
  r.SetCoord(Coord::Y2, 50.94);
  WriteDatRecord(out.file, r, test::Cp1252Text());
  std::string bytes = out.bytes();
  EXPECT_TRUE(SameBytes(Record(kNine, 1.0, -0.0, 6.95, 50.94), bytes));
  EXPECT_EQ(bytes.substr(Units("Dynamic POI").size(), 8), std::string("D\0o\0m\0\0\0", 8));
  EXPECT_NE(bytes.find(std::string("\0\0\0\0\0\0\xF0\x3F", 8)), std::string::npos) << "1.0 as stored";
  EXPECT_NE(bytes.find(std::string("K\0\xF6\0l\0n\0", 8)), std::string::npos) << "0xE4-style codes stay one byte";
}

TEST(DatWrite, EveryTextLengthIsWidenedExactly) {
  // Long texts go through the block-wise paths; cover each length up to
  // several blocks, with bytes that differ from one position to the next.
  for (std::size_t length = 1; length <= 70; ++length) {
    std::string name;
    // Stepping by 7 modulo 0xDE keeps every byte between 0x21 and 0xFE, so no blank, control or
    // zero byte appears and neighbouring bytes differ.
    for (std::size_t i = 0; i < length; ++i) name.push_back(static_cast<char>(0x21 + (i * 7) % 0xDE));
    PoiRecord r;
    r.SetText(TextField::Name, test::U8(name));
    test::OutputCollector out;
    WriteDatRecord(out.file, r, test::Cp1252Text());
    std::vector<std::string> texts(9);
    texts[1] = name;
    for (auto& t : texts) {
      if (t.empty()) t = " ";
    }
    ASSERT_TRUE(SameBytes(Record(texts, 0, 0, 0, 0), out.bytes())) << "length " << length;
  }
}

// Each read advances exactly one record, so the second call gets "Tor" and only then is the input
// at its end. Line stays empty because DAT records carry no text line.
TEST(DatRead, RecordsInFileOrderThenTheEnd) {
  std::vector<std::string> texts2 = kNine;
  texts2[1] = "Tor";
  InputOf in(Record(kNine, 6.95, 50.94, 1, 2) + Record(texts2, -1, -2, -3, -4));
  PoiRecord r;
  ReadDatRecord(in.file, r);
  EXPECT_EQ(r.text(TextField::Name), "Dom");
  EXPECT_EQ(r.text(TextField::City), "Köln");
  EXPECT_EQ(r.text(TextField::Extra9), "e9");
  EXPECT_EQ(r.CoordText(Coord::X), "6.95000");
  EXPECT_EQ(r.CoordText(Coord::Y2), "2.00000");
  EXPECT_EQ(r.text(TextField::Line), "");
  EXPECT_FALSE(in.file.AtEnd());
  r.Clear();
  ReadDatRecord(in.file, r);
  EXPECT_EQ(r.text(TextField::Name), "Tor");
  EXPECT_EQ(r.coord(Coord::Y2), -4);
  EXPECT_TRUE(in.file.AtEnd());
}

TEST(DatRead, OnlyTheFirstByteOfAUnitCounts) {
  // "A" with a non-zero second byte, then a terminator whose second byte is
  // not zero: the string still ends there and the next field follows.
  std::string texts = std::string("\x41\x01" "B\0\0\x01", 6) + Units("Name");
  for (int i = 0; i < 7; ++i) texts += Units("");
  InputOf in(texts + kBlock8 + Le(1) + Le(2) + Le(3) + Le(4) + kBlock16);
  PoiRecord r;
  // The returned unit combines both bytes little-endian, so "A" with 0x01 is reported as 0x0141
  // together with its field.
  const DatHighUnit high = ReadDatRecord(in.file, r);
  EXPECT_EQ(r.text(TextField::Header), "AB");
  EXPECT_EQ(r.text(TextField::Name), "Name");
  EXPECT_EQ(r.coord(Coord::Y2), 4);
  EXPECT_TRUE(in.file.AtEnd());
  EXPECT_EQ(high.field, TextField::Header) << "the first unit above 0xFF is reported";
  EXPECT_EQ(high.unit, 0x0141);
}

TEST(DatRead, UnitsAboveFFAreFoundAcrossBufferEdges) {
  // A terminator 00 01 in the Remark: the rest of it becomes the next field.
  std::string texts = Units("H") + Units("N") + std::string("R\0\0\x01x\0\0\0", 8);
  for (int i = 0; i < 5; ++i) texts += Units("");
  const std::string bytes = texts + kBlock8 + Le(1) + Le(2) + Le(3) + Le(4) + kBlock16;
  // Buffers of one, two, three and seven bytes put the unit's two halves on either side of a
  // refill, while the default size reads the record in one go.
  const std::size_t sizes[] = {1, 2, 3, 7, InputFile::kDefaultBufferSize};
  for (std::size_t size : sizes) {
    test::TempDir dir;
    test::WriteFile(dir / "in.dat", bytes);
    InputFile file(size);
    file.Open(dir / "in.dat");
    PoiRecord r;
    const DatHighUnit high = ReadDatRecord(file, r);
    EXPECT_EQ(high.field, TextField::Remark) << size;
    EXPECT_EQ(high.unit, 0x0100) << size;
    EXPECT_EQ(r.text(TextField::HouseNumber), "x") << size;
  }
  InputOf plain(Record(kNine, 1, 2, 3, 4));
  PoiRecord r;
  EXPECT_EQ(ReadDatRecord(plain.file, r).unit, 0) << "none in 8-bit text";
}

TEST(DatRead, UnitsAboveFFInLongTexts) {
  // Texts long enough to be read in blocks of eight units: the first unit
  // above 0xFF is found wherever it stands, and a second byte after the
  // terminator belongs to the next field, not to this one.
  struct Case {
    const char* what;
    std::string headerAndName;  // units, each text with its terminator
    std::string_view header;
    std::string_view name;
    TextField field;
    std::uint16_t unit;
  };
  // A text's units without their terminator.
  auto bare = [](std::string_view text) {
    std::string units = Units(text);
    units.resize(units.size() - 2);
    return units;
  };
  const std::string twenty = "abcdefghijklmnopqrst";
  // Each case puts the high unit at a different spot within the eight-unit blocks. In the last
  // case the Header's terminator is followed by "N" with 0x03, which belongs to Name and gives
  // 0x034E.
  const Case cases[] = {
      {"none in twenty units", Units(twenty) + Units(""), twenty, "", TextField::Header, 0},
      {"the fourth of twenty", bare("abc") + std::string("d\x01", 2) + Units("efghijklmnopqrst") + Units(""),
       "abcdefghijklmnopqrst", "", TextField::Header, 0x0164},
      {"the nineteenth of twenty", bare("abcdefghijklmnopqr") + std::string("s\x02", 2) + Units("t") + Units(""),
       twenty, "", TextField::Header, 0x0273},
      {"after the terminator, in the same block: the Name's",
       Units("abcdefghij") + std::string("N\x03", 2) + Units(""), "abcdefghij", "N", TextField::Name, 0x034E},
  };
  for (const Case& c : cases) {
    std::string texts = c.headerAndName;
    for (int i = 0; i < 7; ++i) texts += Units("");
    InputOf in(texts + kBlock8 + Le(1) + Le(2) + Le(3) + Le(4) + kBlock16);
    PoiRecord r;
    const DatHighUnit high = ReadDatRecord(in.file, r);
    EXPECT_EQ(high.unit, c.unit) << c.what;
    if (c.unit != 0) {
      EXPECT_EQ(high.field, c.field) << c.what;
    }
    EXPECT_EQ(r.text(TextField::Header), c.header) << c.what;
    EXPECT_EQ(r.text(TextField::Name), c.name) << c.what;
  }
}

// The first byte of the second unit is zero, so it ends "H" even though its second byte is 0x01,
// and the "X" after it is read as Name.
TEST(DatRead, AZeroFirstByteEndsTheStringAndLaterFieldsShift) {
  std::string bytes = std::string("H\0\0\x01" "X\0\0\0", 8);  // "H", then "X" as the next field
  for (int i = 0; i < 7; ++i) bytes += Units("f");
  InputOf in(bytes + kBlock8 + Le(1) + Le(2) + Le(3) + Le(4) + kBlock16);
  PoiRecord r;
  ReadDatRecord(in.file, r);
  EXPECT_EQ(r.text(TextField::Header), "H");
  EXPECT_EQ(r.text(TextField::Name), "X");
}

// Whatever the fixed blocks held on reading, the writer emits its own constant blocks, so only
// texts and coordinates carry over.
TEST(DatRead, FixedBlocksMayHoldAnythingAndAreWrittenBackFixed) {
  std::string odd8(8, '\x7F');
  std::string odd16(16, '\xAA');
  InputOf in(Record(kNine, 1, 2, 3, 4, odd8, odd16));
  PoiRecord r;
  ReadDatRecord(in.file, r);
  test::OutputCollector out;
  WriteDatRecord(out.file, r, test::Cp1252Text());
  EXPECT_TRUE(SameBytes(Record(kNine, 1, 2, 3, 4), out.bytes()));
}

// Empty texts come back as one blank. The doubles, including -0.0, infinity, a quiet NaN and the
// smallest subnormal, keep their bits.
TEST(DatRoundTrip, EmptyTextsComeBackAsBlanksAndDoublesBitForBit) {
  const double values[] = {-0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                           5e-324};
  PoiRecord r;
  r.SetText(TextField::Name, "N");
  // Coordinates are indexed 0 to 3, and the checks below show that Y takes the infinity and X2 the
  // NaN.
  for (std::size_t c = 0; c < 4; ++c) r.SetCoord(static_cast<Coord>(c), values[c]);
  test::OutputCollector out;
  WriteDatRecord(out.file, r, test::Cp1252Text());
  InputOf in(out.bytes());
  PoiRecord back;
  ReadDatRecord(in.file, back);
  EXPECT_EQ(back.text(TextField::Name), "N");
  EXPECT_EQ(back.text(TextField::Remark), " ");
  for (std::size_t c = 0; c < 4; ++c) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back.coord(static_cast<Coord>(c))), std::bit_cast<std::uint64_t>(values[c]));
  }
  EXPECT_EQ(back.CoordText(Coord::Y), "INF");
  EXPECT_EQ(back.CoordText(Coord::X2), "NAN");
}

// An empty file gives no error and a record with every text empty and X zero.
TEST(DatRead, EmptyInputGivesAClearedRecord) {
  InputOf in("");
  PoiRecord r;
  ReadDatRecord(in.file, r);
  for (std::size_t f = 0; f < kTextFieldCount; ++f) EXPECT_EQ(r.text(static_cast<TextField>(f)), "");
  EXPECT_EQ(r.coord(Coord::X), 0.0);
  EXPECT_TRUE(in.file.AtEnd());
}

struct CutCase {
  std::size_t keep;  // bytes of the full record kept
  const char* edge;
};

class DatReadCut : public ::testing::TestWithParam<CutCase> {};

// A record cut short by the end of the file ends there without an error:
// the fields read so far are kept, the rest stay cleared.
TEST_P(DatReadCut, KeepsWhatWasThere) {
  const std::string full = Record(kNine, 6.95, 50.94, 1, 2);
  const std::string cut = full.substr(0, GetParam().keep);
  InputOf in(cut);
  PoiRecord r;
  ASSERT_NO_THROW(ReadDatRecord(in.file, r));
  EXPECT_TRUE(in.file.AtEnd());
  // Compare with the same prefix of a fully read record.
  InputOf whole(full);
  PoiRecord all;
  ReadDatRecord(whole.file, all);
  // Expected texts follow from the cut. A text wholly inside it is kept, and a text cut inside
  // keeps one character per started unit. At cut 33 the third text starts at 24 + 8 = 32, so (33 −
  // 32 + 1) / 2 = 1 character, "K".
  std::size_t offset = 0;
  const TextField order[] = {TextField::Header, TextField::Name,   TextField::Remark,
                             TextField::HouseNumber, TextField::Street, TextField::City,
                             TextField::Extra7, TextField::PostCode, TextField::Extra9};
  for (int i = 0; i < 9; ++i) {
    std::size_t size = Units(kNine[i]).size();
    std::string expected;
    if (offset + size <= cut.size()) {
      expected = kNine[i];
    } else if (offset < cut.size()) {
      expected = kNine[i].substr(0, (cut.size() - offset + 1) / 2);
    }
    EXPECT_EQ(r.text(order[i]), test::U8(expected)) << GetParam().edge << ", field " << i;
    offset += size;
  }
  // This skips the 8-byte block. Each coordinate then takes whatever bytes are present,
  // zero-filled, so a coordinate cut midway holds only its low-order bytes.
  offset += 8;
  for (std::size_t c = 0; c < 4; ++c, offset += 8) {
    unsigned char bytes[8] = {};
    if (offset < cut.size()) std::memcpy(bytes, cut.data() + offset, std::min<std::size_t>(8, cut.size() - offset));
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t{bytes[i]} << (8 * i);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.coord(static_cast<Coord>(c))), bits) << GetParam().edge;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, DatReadCut,
                         ::testing::Values(CutCase{1, "half a unit of the first string"},
                                           CutCase{20, "inside the first string"},
                                           CutCase{33, "inside the third string, half a unit"},
                                           CutCase{106, "before the 8-byte block"},
                                           CutCase{110, "in the 8-byte block"},
                                           CutCase{118, "inside X"},
                                           CutCase{134, "inside X2"},
                                           CutCase{150, "in the 16-byte block"}));

// A signalling NaN in Y raises FloatInvalidError when it is to be shown. The texts and X stay set,
// Y's text stays empty, and reading stops before X2.
TEST(DatRead, SignallingNaNCannotBeShown) {
  const double sNaN = std::bit_cast<double>(std::uint64_t{0x7FF0000000000001});
  InputOf in(Record(kNine, 6.95, sNaN, 1, 2));
  PoiRecord r;
  try {
    ReadDatRecord(in.file, r);
    FAIL() << "no error";
  } catch (const FloatInvalidError& e) {
    EXPECT_EQ(std::string(e.what()), "Ungültige Gleitkommaoperation");
  }
  EXPECT_EQ(r.text(TextField::Extra9), "e9") << "the texts are shown";
  EXPECT_EQ(r.CoordText(Coord::X), "6.95000") << "X is shown";
  EXPECT_EQ(r.CoordText(Coord::Y), "") << "Y cannot be";
  EXPECT_EQ(r.coord(Coord::X2), 0.0) << "X2 is not reached";
}

}  // namespace
}  // namespace poi
