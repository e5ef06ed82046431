/*
 * Tests reading and writing one comma-separated POI record. ReadCsvRecord takes a line from the
 * input's text view, fills a PoiRecord and returns how many fields the line held. The
 * parameterised tables pin down quoting, field shifting, blanks, zero bytes, and which fields stay
 * set when a number fails to parse. WriteCsvRecord is checked through an output collector for
 * field order, number form, and the quoting that lets a name with a comma read back unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "format_test_util.h"
#include "formats/csv/csv_format.h"
#include "poi/errors.h"

namespace poi {
namespace {

using test::InputOf;

// Name, Remark, X, Y, PostCode, City, Street, HouseNumber as the panel shows them.
struct CsvFields {
  std::string name, remark, x, y, postCode, city, street, houseNumber;
  // The defaulted comparison lets one EXPECT_EQ compare all eight texts, and the stream operator
  // below prints them when a case fails.
  bool operator==(const CsvFields&) const = default;
};

std::ostream& operator<<(std::ostream& o, const CsvFields& f) {
  return o << "[" << f.name << "|" << f.remark << "|" << f.x << "|" << f.y << "|" << f.postCode << "|" << f.city
           << "|" << f.street << "|" << f.houseNumber << "]";
}

// Coordinates are taken from their display texts, not their values, so a coordinate whose text was
// never set reads as empty.
CsvFields FieldsOf(const PoiRecord& r) {
  return {r.text(TextField::Name),     r.text(TextField::Remark),     r.CoordText(Coord::X),
          r.CoordText(Coord::Y),       r.text(TextField::PostCode),   r.text(TextField::City),
          r.text(TextField::Street),   r.text(TextField::HouseNumber)};
}

struct ReadCase {
  std::string line;
  CsvFields fields;
  const char* edge;
  // The fields the line held: other than eight, they have shifted.
  int count = 8;
};

class CsvRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvRead, FillsTheRecord) {
  const ReadCase& c = GetParam();
  // The line ends in CR LF, and the reader must consume it, so the input is at its end afterwards.
  InputOf in(c.line + "\r\n");
  PoiRecord r;
  EXPECT_EQ(ReadCsvRecord(in.text, r), c.count) << c.edge;
  EXPECT_EQ(FieldsOf(r), c.fields) << c.edge;
  EXPECT_EQ(r.text(TextField::Header), "Dynamic POI");
  // Every successful read copies X and Y into X2 and Y2, sets Header to a fixed text and leaves
  // Extra7 empty.
  EXPECT_EQ(r.coord(Coord::X2), r.coord(Coord::X));
  EXPECT_EQ(r.coord(Coord::Y2), r.coord(Coord::Y));
  EXPECT_EQ(r.CoordText(Coord::X2), "") << "X2 is set as a value only";
  EXPECT_EQ(r.text(TextField::Extra7), "");
  EXPECT_TRUE(in.text.AtEnd());
}

// With fewer than seven commas, the fields after Y fill from PostCode and the last one goes to
// HouseNumber, so "N,R,1,2,P" gives an empty PostCode and HouseNumber "P". Numbers are shown with
// five decimals.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvRead,
    ::testing::Values(
        ReadCase{"Dom,Kirche,6.95,50.94,50667,K\xF6ln,Domkloster,4",
                 {"Dom", "Kirche", "6.95000", "50.94000", "50667", "Köln", "Domkloster", "4"},
                 "plain line, Windows-1252 text as UTF-8"},
        ReadCase{"\"M\xFCller, Hans\",Rem,1,2,P,C,S,H",
                 {"Müller, Hans", "Rem", "1.00000", "2.00000", "P", "C", "S", "H"},
                 "quoted name keeps its comma"},
        ReadCase{"\"Name\" ,1,2,P,C,S,H",
                 {"Name", "", "1.00000", "2.00000", "P", "C", "S", "H"},
                 "one character after the closing quote is skipped, whatever it is"},
        ReadCase{"\"Name\"X1,2,3,P,C,S,H",
                 {"Name", "1", "2.00000", "3.00000", "P", "C", "S", "H"},
                 "the skipped character need not be a comma"},
        ReadCase{"\"x,1,2,P,C,S,H",
                 {"", "", "1.00000", "2.00000", "P", "C", "S", "H"},
                 "no closing quote: empty name, one character skipped"},
        ReadCase{"\"\",R,1,2,P,C,S,H", {"", "R", "1.00000", "2.00000", "P", "C", "S", "H"}, "empty quoted name"},
        ReadCase{"N,R,1,2,P,C,S,H,extra,more",
                 {"N", "R", "1.00000", "2.00000", "P", "C", "S", "H,extra,more"},
                 "more than seven commas: the rest goes to HouseNumber", 10},
        ReadCase{"N,R,1,2,P,C,S", {"N", "R", "1.00000", "2.00000", "P", "C", "", "S"}, "six commas", 7},
        ReadCase{"N,R,1,2,P,C", {"N", "R", "1.00000", "2.00000", "P", "", "", "C"}, "five commas", 6},
        ReadCase{"N,R,1,2,P", {"N", "R", "1.00000", "2.00000", "", "", "", "P"}, "four commas", 5},
        ReadCase{"N,R,1,2,", {"N", "R", "1.00000", "2.00000", "", "", "", ""}, "four commas, nothing after", 5},
        ReadCase{" N , R , 1.5 , -2.5 , P , C , S , H ",
                 {" N ", " R ", "1.50000", "-2.50000", " P ", " C ", " S ", " H "},
                 "blanks stay part of the texts and are allowed round numbers"},
        ReadCase{",,1,2,,,,", {"", "", "1.00000", "2.00000", "", "", "", ""}, "empty text fields"},
        ReadCase{std::string("N\0x,R\0y,1,2,P,C,S,H", 19),
                 {"N", "R", "1.00000", "2.00000", "P", "C", "S", "H"},
                 "a text ends at a zero byte, later fields are still found"}));

// shown holds the fields as they must look after the error: fields parsed before the failing
// number keep their values.
struct FailCase {
  std::string line;
  std::string message;
  CsvFields shown;
  const char* edge;
};

class CsvReadFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(CsvReadFails, WithTheErrorAndTheFieldsSetBeforeIt) {
  const FailCase& c = GetParam();
  InputOf in(c.line + "\r\n");
  PoiRecord r;
  try {
    ReadCsvRecord(in.text, r);
    FAIL() << c.edge << ": no error";
  } catch (const PoiError& e) {
    EXPECT_EQ(std::string(e.what()), c.message) << c.edge;
  }
  // Even after the error the record holds the raw line, without its CR LF, in Line.
  EXPECT_EQ(FieldsOf(r), c.shown) << c.edge;
  EXPECT_EQ(r.text(TextField::Line), c.line);
  EXPECT_EQ(r.text(TextField::Header), "Dynamic POI");
}

// A number field fails if it is empty, starts with a tab or overflows the double range. In
// "N,R,1,1e400" X is already 1.00000 when Y overflows, so X stays shown.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvReadFails,
    ::testing::Values(
        FailCase{"", "'' ist kein gültiger Gleitkommawert", {}, "empty line"},
        FailCase{"N,R,1,2",
                 "'' ist kein gültiger Gleitkommawert",
                 {"N", "R", "1.00000", "", "", "", "", ""},
                 "three commas: Y is empty, X stays shown"},
        FailCase{"N,R,\t8.5,1,P,C,S,H",
                 "'\t8.5' ist kein gültiger Gleitkommawert",
                 {"N", "R", "", "", "", "", "", ""},
                 "a tab is no blank"},
        FailCase{"N,R,,1,P,C,S,H", "'' ist kein gültiger Gleitkommawert", {"N", "R", "", "", "", "", "", ""},
                 "two adjacent commas in the X position"},
        FailCase{"N,R,1,1e400,P,C,S,H",
                 "Gleitkommaüberlauf",
                 {"N", "R", "1.00000", "", "", "", "", ""},
                 "number beyond the double range"}));

// With LF-only endings the reader still stops at each LF, so two lines give two records and the
// input ends only after the second.
TEST(CsvRead, LfOnlyLinesAreRecordsOfTheirOwn) {
  InputOf in("A,R,1,2,P,C,S,H\nB,R,3,4,P,C,S,H\n");
  PoiRecord r;
  ReadCsvRecord(in.text, r);
  EXPECT_EQ(r.text(TextField::HouseNumber), "H");
  EXPECT_FALSE(in.text.AtEnd());
  r.Clear();
  ReadCsvRecord(in.text, r);
  EXPECT_EQ(r.text(TextField::Name), "B");
  EXPECT_TRUE(in.text.AtEnd());
}

// Sets fields the CSV line must leave out, namely Header, Extra7 and X2, so the write tests show
// they are not written.
PoiRecord Sample(std::string name) {
  PoiRecord r;
  r.SetText(TextField::Header, "Header");
  r.SetText(TextField::Name, name);
  r.SetText(TextField::Remark, "Bem");
  r.SetText(TextField::PostCode, "89073");
  r.SetText(TextField::City, "Ulm");
  r.SetText(TextField::Street, "Münsterplatz");
  r.SetText(TextField::HouseNumber, "21a");
  r.SetText(TextField::Extra7, "E7");
  r.SetCoord(Coord::X, 9.9925);
  r.SetCoord(Coord::Y, 48.39841);
  r.SetCoord(Coord::X2, 1.0);
  return r;
}

// The text form decides the number format. The long/lat form writes five decimals, while the
// Mercator form rounds, so 9.9925 and 48.39841 come out as 10 and 48. Texts are written as
// Windows-1252 bytes, and an empty name leaves the line starting with a comma.
TEST(CsvWrite, WritesEightFieldsWithSevenCommas) {
  test::OutputCollector out;
  WriteCsvRecord(out.file, Sample("Münster"), kLongLatTextForm, test::Cp1252Text());
  WriteCsvRecord(out.file, Sample(""), kMercatorTextForm, test::Cp1252Text());
  EXPECT_EQ(out.bytes(),
            "M\xFCnster,Bem,9.99250,48.39841,89073,Ulm,M\xFCnsterplatz,21a\r\n"
            ",Bem,10,48,89073,Ulm,M\xFCnsterplatz,21a\r\n");
}

TEST(CsvWrite, QuotesANameWithACommaSoThatItReadsBack) {
  struct Case {
    std::string name;
    std::string written;
  } cases[] = {
      {"Müller, Hans", "\"M\xFCller, Hans\""},
      {"a,b,c", "\"a,b,c\""},
      {"Say \"hi\", ok", "Say \"hi\", ok"},  // cannot be quoted: written as it is
      {"\"quoted\"", "\"quoted\""},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    test::OutputCollector out;
    WriteCsvRecord(out.file, Sample(c.name), kLongLatTextForm, test::Cp1252Text());
    std::string line = out.bytes();
    // Only the name and the comma after it are compared, so the other fields need not be spelled
    // out here.
    EXPECT_EQ(line.substr(0, c.written.size() + 1), c.written + ",") << c.name;
    // A name holding a quote does not come back unchanged from the reader, so only its written
    // form is checked.
    if (c.name.find('"') != std::string::npos) continue;
    InputOf in(line);
    PoiRecord back;
    ReadCsvRecord(in.text, back);
    EXPECT_EQ(back.text(TextField::Name), c.name);
    EXPECT_EQ(back.text(TextField::HouseNumber), "21a") << "no field moved";
  }
}

}  // namespace
}  // namespace poi
