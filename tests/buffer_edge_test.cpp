// A pipe hands over its bytes in pieces of any size. Every golden input,
// read through tiny buffers, must give the same records as through the
// default buffer: each buffer edge falls inside a line end, a field, a
// 16-bit text unit or a double somewhere.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/format_table.h"
#include "test_util.h"

namespace poi {
namespace {

struct Input {
  const char* file;
  const char* format;
};

void PrintTo(const Input& in, std::ostream* os) { *os << in.file; }

// Everything a record holds and shows, as one comparable text.
std::string Describe(const PoiRecord& r) {
  std::string d;
  for (std::size_t i = 0; i < kTextFieldCount; ++i) d += r.text(static_cast<TextField>(i)) + '|';
  for (std::size_t i = 0; i < kCoordCount; ++i) {
    const Coord c = static_cast<Coord>(i);
    d += std::to_string(std::bit_cast<std::uint64_t>(r.coord(c))) + ':' + r.CoordText(c) + '|';
  }
  return d;
}

std::vector<std::string> ReadAll(const Input& in, std::size_t bufferSize) {
  InputFile file(bufferSize);
  file.Open(test::GoldenPath(in.file));
  RunNotes notes;
  const FormatSettings settings;
  auto reader = FormatNamed(in.format)->makeReader(file, settings, notes);
  reader->Begin();
  std::vector<std::string> records;
  while (!reader->AtEnd()) {
    PoiRecord r;
    r.Clear();
    if (!reader->Read(r, settings)) break;
    records.push_back(Describe(r));
  }
  reader->End();
  return records;
}

class BufferEdges : public ::testing::TestWithParam<Input> {};

TEST_P(BufferEdges, TinyBuffersGiveTheSameRecords) {
  const std::vector<std::string> expected = ReadAll(GetParam(), InputFile::kDefaultBufferSize);
  ASSERT_GT(expected.size(), 1u);
  for (std::size_t size : {1u, 2u, 3u, 5u, 13u}) {
    EXPECT_EQ(ReadAll(GetParam(), size), expected) << "buffer of " << size << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(GoldenInputs, BufferEdges,
                         ::testing::Values(Input{"pois.dat", "dat"}, Input{"pois.csv", "csv"},
                                           Input{"pois.asc", "asc"}),
                         [](const auto& info) { return std::string(info.param.format); });

}  // namespace
}  // namespace poi
