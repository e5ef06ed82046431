/*
 * Checks how TextReader splits a file's bytes into lines. CR LF, a lone CR and a lone LF each end
 * a line, a Ctrl-Z byte ends the input, and zero bytes stay in the text. Each table case writes
 * its bytes to a temporary file, opens it through InputFile and reads until AtEnd is true. The
 * expected lists therefore pin down how many lines a trailing line end or a lone CR yields. Two
 * further tests cover reading past the end and lines longer than the reader's buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/parse/text_reader.h"
#include "io/input_file.h"
#include "test_util.h"

namespace poi {
namespace {

// Reads lines until the end-of-input test is true, as the run does after
// every record.
std::vector<std::string> ReadAll(const std::string& bytes) {
  // Each call makes a fresh directory, so no case sees another case's file.
  test::TempDir dir;
  test::WriteFile(dir / "in.txt", bytes);
  InputFile in;
  in.Open(dir / "in.txt");
  TextReader text(in);
  std::vector<std::string> lines;
  while (!text.AtEnd()) lines.emplace_back(text.ReadLine());
  return lines;
}

using Lines = std::vector<std::string>;

struct LineCase {
  std::string bytes;
  Lines lines;
  const char* edge;
};

class TextLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLines, SplitAsExpected) {
  // The edge text goes into the failure message, so a failing row names its case.
  EXPECT_EQ(ReadAll(GetParam().bytes), GetParam().lines) << GetParam().edge;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextLines,
    ::testing::Values(
        LineCase{"a\r\nb\r\n", {"a", "b"}, "CR LF"},
        LineCase{"a\r\nb", {"a", "b"}, "last line without line end"},
        LineCase{"a\rb\rc", {"a", "b", "c"}, "CR alone"},
        LineCase{"a\nb\nc\n", {"a", "b", "c"}, "LF alone ends a line too"},
        LineCase{"a\n\rb", {"a", "", "b"}, "LF then CR are two line ends"},
        LineCase{"a\r\n\r\n", {"a", ""}, "one extra empty line"},
        LineCase{"a\r\n ", {"a", " "}, "a blank after the last line end is one more line"},
        LineCase{"a\r\n\r", {"a", ""}, "a lone CR after the last line end"},
        LineCase{"a\x1a" "b\r\n", {"a"}, "Ctrl-Z ends the input"},
        LineCase{"a\r\n\x1a\r\nb", {"a"}, "Ctrl-Z right after a line end"},
        LineCase{"\x1a", {}, "Ctrl-Z alone"},
        LineCase{"", {}, "empty file"},
        LineCase{std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}, "zero bytes are ordinary characters"},
        LineCase{"\xEF\xBB\xBFx", {"\xC3\xAF\xC2\xBB\xC2\xBFx"},
                 "no byte-order mark is recognised: its bytes are Windows-1252 text"}));

// After "a" the next byte is the Ctrl-Z, so AtEnd is already true.
TEST(TextReader, ReadingAtTheEndYieldsEmptyLinesAndCtrlZIsNeverConsumed) {
  test::TempDir dir;
  test::WriteFile(dir / "in.txt", "a\x1a" "b");
  InputFile in;
  in.Open(dir / "in.txt");
  TextReader text(in);
  EXPECT_EQ(text.ReadLine(), "a");
  EXPECT_TRUE(text.AtEnd());
  // Reads after the end still return "" and still count as lines: the two extra reads bring
  // lineNumber from 1 to 3.
  EXPECT_EQ(text.ReadLine(), "");
  EXPECT_EQ(text.ReadLine(), "");
  EXPECT_TRUE(text.AtEnd());
  EXPECT_EQ(text.lineNumber(), 3u);
}

TEST(TextReader, LinesLongerThanTheBufferAndLineEndsAcrossItsEdge) {
  // The buffer holds 256 KiB: put a CR LF across its edge and a line over
  // several buffers.
  const std::string first(256 * 1024 - 1, 'x');
  const std::string longLine(1'000'000, 'y');
  // first has 256 KiB minus one byte, so the CR is the buffer's last byte and its LF is the first
  // byte of the next fill. The million-byte line spans about four buffers, and "\rz" ends with a
  // lone CR before a last line that has no line end.
  EXPECT_EQ(ReadAll(first + "\r\n" + longLine + "\rz"), (Lines{first, longLine, "z"}));
}

}  // namespace
}  // namespace poi
