// The row splitter of tables on its own: rows, fields, line numbers and the
// separator guess, each case read through buffers of every small size so
// that an edge falls inside a quoted field, a doubled quote and a CR LF.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/table/table_rows.h"
#include "io/input_file.h"
#include "poi/errors.h"
#include "test_util.h"

namespace poi {
namespace {

using namespace std::string_literals;

// One case for the parameterized test: the file bytes and separator go in, and `rows` is compared
// with what SplitAll builds from them.
struct RowsCase {
  const char* name;
  std::string bytes;
  char separator;
  // Each row as its line number, then its fields joined by '|'.
  std::vector<std::string> rows;
};

// gtest calls this to print a failing parameter, so a failure names the case instead of dumping
// its bytes.
void PrintTo(const RowsCase& c, std::ostream* os) { *os << c.name; }

// Writes the bytes to a file in a fresh temp dir and reads it back through an InputFile of the
// given buffer size, so the same case can run at any size. For example, "a;b;c\r\n" gives
// "1:a|b|c".
std::vector<std::string> SplitAll(const std::string& bytes, char separator, std::size_t bufferSize) {
  test::TempDir dir;
  test::WriteFile(dir / "in", bytes);
  InputFile in(bufferSize);
  in.Open(dir / "in");
  TableRows rows(in, separator);
  std::vector<std::string> out;
  // Each row is split before its line number and fields are read, as in every test here.
  while (rows.Next()) {
    rows.Split();
    std::string row = std::to_string(rows.line()) + ":";
    for (std::size_t i = 0; i < rows.fields().size(); ++i) {
      if (i > 0) row += '|';
      row += rows.fields()[i];
    }
    out.push_back(row);
  }
  return out;
}

class TableRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(TableRowsTest, SameRowsThroughEveryBuffer) {
  const RowsCase& c = GetParam();
  // The default size is run first, then every size from 1 to 9; each must give the same rows.
  EXPECT_EQ(SplitAll(c.bytes, c.separator, InputFile::kDefaultBufferSize), c.rows);
  for (std::size_t size = 1; size <= 9; ++size) {
    EXPECT_EQ(SplitAll(c.bytes, c.separator, size), c.rows) << "buffer of " << size << " bytes";
  }
}

// The lambda names each instance after the case's name, so names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableRowsTest,
    ::testing::Values(
        RowsCase{"plain_crlf", "a;b;c\r\n1;2;3\r\n", ';', {"1:a|b|c", "2:1|2|3"}},
        RowsCase{"lf_cr_and_no_end", "a;b\nc;d\re;f", ';', {"1:a|b", "2:c|d", "3:e|f"}},
        RowsCase{"empty_fields", ";;\r\n;x;\r\n", ';', {"1:||", "2:|x|"}},
        RowsCase{"blank_line_is_one_empty_field", "a\r\n\r\nb\r\n", ';', {"1:a", "2:", "3:b"}},
        RowsCase{"quoted_separator", "\"a;b\";c\r\n", ';', {"1:a;b|c"}},
        RowsCase{"doubled_quote", "\"say \"\"hi\"\"\";x\r\n", ';', {"1:say \"hi\"|x"}},
        RowsCase{"line_ends_inside_quotes_count", "\"one\r\ntwo\nthree\";x\r\nnext;y\r\n", ';',
                 {"1:one\r\ntwo\nthree|x", "4:next|y"}},
        RowsCase{"quote_inside_a_field_is_text", "ab\"c;d\r\n", ';', {"1:ab\"c|d"}},
        RowsCase{"text_after_closing_quote_kept", "\"ab\" c;d\r\n", ';', {"1:ab c|d"}},
        RowsCase{"tab_separator", "a\tb;c\r\n", '\t', {"1:a|b;c"}},
        RowsCase{"long_plain_row_scanned_in_blocks", std::string(40, 'x') + "," + std::string(20, 'y') + ",z\n",
                 ',', {"1:" + std::string(40, 'x') + "|" + std::string(20, 'y') + "|z"}},
        RowsCase{"zero_byte_kept", "a\0b;c\r\n"s, ';', {"1:a\0b|c"s}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableRowsTest, QuotedFieldOpenAtEndIsAnError) {
  // A 2-byte buffer and the default one must both throw PoiError when the file ends while a quoted
  // field is still open.
  for (std::size_t size : {std::size_t{2}, InputFile::kDefaultBufferSize}) {
    EXPECT_THROW(SplitAll("a;\"open\r\nstill open", ';', size), PoiError) << size;
  }
}

TEST(TableRowsTest, ZeroAndAsciiOfPlainRows) {
  test::TempDir dir;
  // The "s" suffix keeps the embedded zero byte; without it the string would stop at the "\0".
  test::WriteFile(dir / "in", "a;b\r\n\xC3\xA4;b\r\nx\0y;z\r\n"s);
  InputFile in;
  in.Open(dir / "in");
  TableRows rows(in, ';');
  // Each pair is {hasZero, ascii} for one row. Row 2 holds bytes above 0x7F, so ascii is false.
  // Row 3 holds a zero byte but still counts as ascii.
  const std::pair<bool, bool> expected[] = {{false, true}, {false, false}, {true, true}};
  for (const auto& [zero, ascii] : expected) {
    ASSERT_TRUE(rows.Next());
    rows.Split();
    EXPECT_EQ(rows.hasZero(), zero) << rows.line();
    EXPECT_EQ(rows.ascii(), ascii) << rows.line();
  }
  EXPECT_FALSE(rows.Next());
}

TEST(TableRowsTest, ResizeFillsWithEmptyFieldsAtTheRowsEnd) {
  test::TempDir dir;
  test::WriteFile(dir / "in", "a;b\r\n");
  InputFile in;
  in.Open(dir / "in");
  TableRows rows(in, ';');
  ASSERT_TRUE(rows.Next());
  rows.Split();
  // Growing the two-field row to four adds empty fields that start at 3, the length of "a;b" and
  // so the row's end. Shrinking back to one keeps "a", so the row is not blank.
  rows.Resize(4);
  ASSERT_EQ(rows.fields().size(), 4u);
  EXPECT_EQ(rows.fields()[3], "");
  EXPECT_EQ(rows.fieldStarts()[3], 3u);
  rows.Resize(1);
  EXPECT_EQ(rows.fields().size(), 1u);
  EXPECT_FALSE(rows.IsBlank());
}

struct SeparatorCase {
  const char* start;
  char separator;
};

TEST(TableRowsTest, DetectSeparator) {
  // The separator is judged by counting candidates in the first nonblank line, outside quotes. An
  // empty start yields ';'.
  const SeparatorCase cases[] = {
      {"Name;Ort;X;Y\r\n", ';'},
      {"Name,Ort,X,Y\r\n", ','},
      {"Name\tOrt\tX\r\n", '\t'},
      {"Name;Ort,X\r\n", ';'},                 // a tie goes to ';'
      {"\"a,b,c\";d;e\r\n", ';'},              // commas inside quotes do not count
      {"\r\n\r\nName,Ort\r\n", ','},            // blank lines before the header
      {"Name;X\r\na,b,c,d,e\r\n", ';'},        // only the first line counts
      {"Name\tX,Y\r\n", '\t'},                  // a tie of a tab and ',' goes to the tab
      {"", ';'},
  };
  for (const SeparatorCase& c : cases) EXPECT_EQ(DetectSeparator(c.start), c.separator) << c.start;
}

}  // namespace
}  // namespace poi
