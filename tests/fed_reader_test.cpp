// A reader pushed blocks of bytes: records cross block edges, wait in the
// queue, and a parser error comes only after the records before it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format_test_util.h"
#include "formats/parse/fed_reader.h"
#include "poi/errors.h"

namespace poi {
namespace {

// A toy push parser: one record per line "Name", a line "!" is an error,
// and an unfinished last line is an error at the end.
class LineNames final : public FedReader {
 public:
  explicit LineNames(InputFile& in) : FedReader(in) {}
  int feeds = 0;

 protected:
  void Feed(std::string_view block) override {
    ++feeds;
    for (char c : block) {
      if (c != '\n') {
        pending_.push_back(c);
        continue;
      }
      if (pending_ == "!") throw PoiError("kaputt");
      NextRecord().AssignText(TextField::Name, pending_);
      Queue(++line_);
      pending_.clear();
    }
  }
  void Finish() override {
    if (!pending_.empty()) throw PoiError("unvollst\xE4ndig");
  }
  // The line being parsed.
  std::uint64_t ParserLine() const override { return line_ + 1; }

 private:
  std::string pending_;
  std::uint64_t line_ = 0;
};

struct Outcome {
  std::vector<std::string> names;
  std::vector<std::uint64_t> lines;
  std::string error;
  std::uint64_t errorLine = 0;
};

// Reads as the run does: the end test first and after every record.
Outcome ReadAll(std::string_view bytes, std::size_t bufferSize) {
  test::TempDir dir;
  test::WriteFile(dir / "in", bytes);
  InputFile file(bufferSize);
  file.Open(dir / "in");
  LineNames reader(file);
  Outcome o;
  FormatSettings settings;
  try {
    if (reader.AtEnd()) return o;
    do {
      PoiRecord r;
      if (!reader.Read(r, settings)) break;
      o.names.push_back(r.text(TextField::Name));
      o.lines.push_back(reader.LineNumber());
    } while (!reader.AtEnd());
  } catch (const PoiError& e) {
    o.error = e.what();
    o.errorLine = reader.LineNumber();
  }
  return o;
}

TEST(FedReader, RecordsCrossEveryBlockEdge) {
  for (std::size_t size : {1u, 2u, 3u, 7u, 256u * 1024u}) {
    Outcome o = ReadAll("Dom\nTor\n\nBr\xFC" "cke\n", size);
    EXPECT_EQ(o.names, (std::vector<std::string>{"Dom", "Tor", "", "Br\xFC" "cke"})) << size;
    EXPECT_EQ(o.lines, (std::vector<std::uint64_t>{1, 2, 3, 4})) << size;
    EXPECT_EQ(o.error, "") << size;
  }
}

TEST(FedReader, AnErrorComesAfterTheRecordsBeforeIt) {
  struct Case {
    const char* bytes;
    std::vector<std::string> names;
    const char* error;
    std::uint64_t line;
    const char* edge;
  } cases[] = {
      {"A\nB\n!\nC\n", {"A", "B"}, "kaputt", 3, "error in the same block as the records"},
      {"A\nB\nC", {"A", "B"}, "unvollst\xE4ndig", 3, "error at the end of the input"},
      {"!\nA\n", {}, "kaputt", 1, "error before any record"},
      {"", {}, "", 0, "empty input: no record and no error"},
  };
  for (const Case& c : cases) {
    for (std::size_t size : {1u, 4u, 4096u}) {
      Outcome o = ReadAll(c.bytes, size);
      EXPECT_EQ(o.names, c.names) << c.edge << ", buffer " << size;
      EXPECT_EQ(o.error, c.error) << c.edge << ", buffer " << size;
      EXPECT_EQ(o.errorLine, c.line) << c.edge << ", buffer " << size;
    }
  }
}

TEST(FedReader, FeedsOnlyWhenTheQueueIsEmpty) {
  test::TempDir dir;
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "N\n";
  test::WriteFile(dir / "in", lines);
  InputFile file(100);
  file.Open(dir / "in");
  LineNames reader(file);
  PoiRecord r;
  ASSERT_TRUE(reader.Read(r, FormatSettings{}));
  EXPECT_EQ(reader.feeds, 1) << "one block yields fifty records, handed out one at a time";
  for (int i = 1; i < 50; ++i) ASSERT_TRUE(reader.Read(r, FormatSettings{}));
  EXPECT_EQ(reader.feeds, 1);
  ASSERT_TRUE(reader.Read(r, FormatSettings{}));
  EXPECT_EQ(reader.feeds, 2);
}

}  // namespace
}  // namespace poi
