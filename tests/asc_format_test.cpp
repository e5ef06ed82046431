/*
 * Tests reading and writing the ASC line layout: X and Y followed by "  , ", then a double-quoted
 * Name and Remark joined by a separator character, with Windows-1252 in the file and UTF-8 in the
 * record. A parameterized table pins how ReadAscRecord splits one data line. Further tests cover
 * skipped comment and short lines, input that ends without a data line, coordinate errors that
 * leave the fields already set, the writer's exact bytes, and a write-then-read round trip with
 * both separators.
 */
#include <gtest/gtest.h>

#include <string>

#include "format_test_util.h"
#include "formats/asc/asc_format.h"
#include "poi/errors.h"

namespace poi {
namespace {

using test::InputOf;

struct AscCase {
  std::string line;
  char separator;
  std::string x, y, name, remark;
  // Describes the row and is printed with any failure.
  const char* edge;
};

class AscRead : public ::testing::TestWithParam<AscCase> {};

TEST_P(AscRead, ParsesTheDataLine) {
  const AscCase& c = GetParam();
  // Each row's line is followed by CR LF, as it would be in a file.
  InputOf in(c.line + "\r\n");
  PoiRecord r;
  ASSERT_TRUE(ReadAscRecord(in.text, r, c.separator)) << c.edge;
  EXPECT_EQ(r.CoordText(Coord::X), c.x) << c.edge;
  EXPECT_EQ(r.CoordText(Coord::Y), c.y) << c.edge;
  // The file is Windows-1252, the record UTF-8.
  EXPECT_EQ(r.text(TextField::Name), test::U8(c.name)) << c.edge;
  EXPECT_EQ(r.text(TextField::Remark), test::U8(c.remark)) << c.edge;
  EXPECT_EQ(r.text(TextField::Line), test::U8(c.line));
  EXPECT_EQ(r.text(TextField::Header), "Dynamic POI");
  // The test expects X2 to hold the same value as X.
  EXPECT_EQ(r.coord(Coord::X2), r.coord(Coord::X));
  EXPECT_EQ(r.text(TextField::City), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, AscRead,
    ::testing::Values(
        AscCase{"6.95000  , 50.94000  , \"Dom;Kirche\"", ';', "6.95000", "50.94000", "Dom", "Kirche", "as written"},
        AscCase{"1  , 2  , \"a;b;r\"", ';', "1.00000", "2.00000", "a", "b;r", "the first separator splits"},
        AscCase{"1  , 2  , \"Dom\"", ';', "1.00000", "2.00000", "Dom", "", "no separator"},
        AscCase{"1  , 2  , \"Dom/Kirche\"", ';', "1.00000", "2.00000", "Dom/Kirche", "", "separator mismatch"},
        AscCase{"1  , 2  , \"Dom/Kirche\"", '/', "1.00000", "2.00000", "Dom", "Kirche", "slash separator"},
        AscCase{"1  , 2  , \"Dom;Kirche\"  ", ';', "1.00000", "2.00000", "Dom", "Kirche\" ",
                "only the last character is dropped"},
        AscCase{"1  , 2  , Dom;Kirche.", ';', "1.00000", "2.00000", " Dom", "Kirche", "no double quote after Y"},
        AscCase{"1  , 2  , \"a,b;c,d\"", ';', "1.00000", "2.00000", "a,b", "c,d", "commas in Name and Remark"},
        AscCase{"1  , 2  , \"Dom;\"", ';', "1.00000", "2.00000", "Dom", "", "empty Remark"},
        AscCase{"1,2,\"ab;cd\"", ';', "1.00000", "2.00000", "ab", "cd", "eleven characters is a data line"},
        AscCase{"1111952  , 6439077  , \"M\xFCnster;\"", ';', "1111952.00000", "6439077.00000", "M\xFCnster", "",
                "Mercator metres"},
        AscCase{"1  , 2  , \"Dom;Kirch\xE4", ';', "1.00000", "2.00000", "Dom", "Kirch",
                "the last character is dropped whole, an umlaut too"},
        AscCase{"1,2,\"\xE4\xF6\xFC\xDF;\"", ';', "1.00000", "2.00000", "\xE4\xF6\xFC\xDF", "",
                "eleven characters with umlauts is a data line"}));

TEST(AscRead, SkipsCommentAndShortLinesAndShowsEveryLine) {
  // ";comment line" starts with ';' and "short" has five characters, so both are skipped and the
  // third line is read.
  InputOf in(";comment line\r\nshort\r\n1  , 2  , \"Dom;K\"\r\n");
  PoiRecord r;
  ASSERT_TRUE(ReadAscRecord(in.text, r, ';'));
  EXPECT_EQ(r.text(TextField::Name), "Dom");
  EXPECT_EQ(r.text(TextField::Line), "1  , 2  , \"Dom;K\"");
  EXPECT_EQ(in.text.lineNumber(), 3u);
  EXPECT_TRUE(in.text.AtEnd());
}

TEST(AscRead, NoDataLineBeforeTheEndYieldsNoRecord) {
  struct Case {
    std::string bytes;
    std::string lastLine;
  } cases[] = {
      {";only a comment\r\n", ";only a comment"},
      {"1,2,\"a;b\"\r\n;c\r\n", ";c"},
      {"\r\n", ""},
      {"1,2,\"\xE4\xF6\xFC\"\r\n", "1,2,\"äöü\""},  // ten characters, though more bytes in UTF-8
  };
  // Each case ends without a data line: the call returns false, Line holds the last line read, and
  // Header stays empty.
  for (const Case& c : cases) {
    InputOf in(c.bytes);
    PoiRecord r;
    EXPECT_FALSE(ReadAscRecord(in.text, r, ';')) << c.bytes;
    EXPECT_EQ(r.text(TextField::Line), c.lastLine);
    EXPECT_EQ(r.text(TextField::Header), "") << "nothing else is set";
    EXPECT_EQ(r.CoordText(Coord::X), "");
  }
}

// The messages are the ones ReadAscRecord throws. Line and Header are set before the coordinates
// are parsed, and X is kept when only Y fails.
TEST(AscRead, BadCoordinatesRaiseAndLeaveWhatWasSet) {
  struct Case {
    std::string line;
    std::string message;
    std::string x;
  } cases[] = {
      {" ;comment, 2, \"a;b\"", "' ;comment' ist kein gültiger Gleitkommawert", ""},
      {"12345678901", "'' ist kein gültiger Gleitkommawert", ""},
      {"1  , y  , \"Dom;K\"", "' y  ' ist kein gültiger Gleitkommawert", "1.00000"},
      {"1  , 1e999  , \"Dom;K\"", "Gleitkommaüberlauf", "1.00000"},
  };
  for (const Case& c : cases) {
    InputOf in(c.line);
    PoiRecord r;
    try {
      ReadAscRecord(in.text, r, ';');
      ADD_FAILURE() << c.line << ": no error";
    } catch (const PoiError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(r.text(TextField::Line), c.line);
    EXPECT_EQ(r.text(TextField::Header), "Dynamic POI");
    EXPECT_EQ(r.CoordText(Coord::X), c.x);
    EXPECT_EQ(r.text(TextField::Name), "");
  }
}

PoiRecord Sample(std::string name, std::string remark) {
  PoiRecord r;
  r.SetText(TextField::Name, name);
  r.SetText(TextField::Remark, remark);
  // City is set only to show that the writer leaves it out.
  r.SetText(TextField::City, "never written");
  r.SetCoord(Coord::X, 10.0);
  // The five-decimal form rounds 50.123456 to 50.12346.
  r.SetCoord(Coord::Y, 50.123456);
  return r;
}

TEST(AscWrite, WritesTheLineLayout) {
  test::OutputCollector out;
  WriteAscRecord(out.file, Sample("Dom", "Kirche"), kLongLatTextForm, ';', test::Cp1252Text());
  WriteAscRecord(out.file, Sample("Dom", ""), kMercatorTextForm, '/', test::Cp1252Text());
  WriteAscRecord(out.file, Sample("Say \"hi\"", "x"), kLongLatTextForm, ';', test::Cp1252Text());
  // The long-lat form writes five decimals, and the Mercator form writes whole numbers.
  EXPECT_EQ(out.bytes(),
            "10.00000  , 50.12346  , \"Dom;Kirche\"\r\n"
            "10  , 50  , \"Dom/\"\r\n"
            "10.00000  , 50.12346  , \"Say \"hi\";x\"\r\n");
}

TEST(AscRoundTrip, NamesAndRemarksReadBackWithTheSameSeparator) {
  for (char sep : {';', '/'}) {
    for (auto [name, remark] : {std::pair{"Dom", "Kirche"}, {"Say \"hi\"", "a \"b\""}, {"Köln", "Straße"}}) {
      test::OutputCollector out;
      WriteAscRecord(out.file, Sample(name, remark), kLongLatTextForm, sep, test::Cp1252Text());
      InputOf in(out.bytes());
      PoiRecord back;
      ASSERT_TRUE(ReadAscRecord(in.text, back, sep));
      EXPECT_EQ(back.text(TextField::Name), name);
      EXPECT_EQ(back.text(TextField::Remark), remark);
      // Y comes back as 50.12346, not 50.123456, because only five decimals are written.
      EXPECT_EQ(back.coord(Coord::Y), 50.12346);
    }
  }
}

}  // namespace
}  // namespace poi
