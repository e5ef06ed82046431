/*
 * Reads and writes ASC lines. A data line is one of over 10 bytes that does not start with ';',
 * and it is parsed into X, Y, Name and Remark; written lines copy the texts byte for byte.
 * AscReader wraps its own TextReader and reports its line number and end; AscWriter writes
 * straight into the OutputFile. Neither uses the settings or notes the factories are given.
 */
#include "formats/asc_format.h"

#include "formats/text_fields.h"

namespace poi {
namespace {

constexpr std::size_t kShortLineLength = 10;
constexpr char kCommentMark = ';';
constexpr char kQuote = '"';
constexpr std::string_view kCoordGap = "  , ";

// Bytes are counted, so six two-byte umlauts (12 bytes) make a data line; an empty line ends at
// the size test before front().
bool IsDataLine(std::string_view line) { return line.size() > kShortLineLength && line.front() != kCommentMark; }

void ReadCoordinate(std::string_view& rest, PoiRecord& record, Coord value, Coord copy) {
  double v = ParseCoordinate(TakeCommaField(rest));
  record.SetCoordShown(value, v);
  record.SetCoord(copy, v);
}

void ParseDataLine(std::string_view rest, PoiRecord& record, LineTexts& texts, char separator) {
  record.AssignText(TextField::Header, kDynamicPoiHeader);
  ReadCoordinate(rest, record, Coord::X, Coord::X2);
  ReadCoordinate(rest, record, Coord::Y, Coord::Y2);
  // Everything up to and including the first quote is dropped; without a quote, the Name begins
  // right after Y's comma.
  std::size_t q = rest.find(kQuote);
  if (q != std::string_view::npos) rest.remove_prefix(q + 1);
  // The last character of the line is taken for the closing quote and
  // dropped, whatever it is; files in the wild rely on exactly this.
  std::size_t s = rest.find(separator);
  // Without a separator the Remark is left unset.
  if (s == std::string_view::npos) {
    texts.Set(TextField::Name, DropLast(rest));
    return;
  }
  texts.Set(TextField::Name, rest.substr(0, s));
  rest.remove_prefix(s + 1);
  texts.Set(TextField::Remark, DropLast(rest));
}

}  // namespace

// Every line read is kept as Line, so a file that ends without data leaves its last line in the
// record. AtEnd comes after the data test, so a final data line still counts.
bool ReadAscRecord(TextReader& in, PoiRecord& record, char separator) {
  for (;;) {
    std::string_view line = in.ReadLine();
    LineTexts texts(record, line);
    texts.Set(TextField::Line, line);
    if (IsDataLine(line)) {
      ParseDataLine(line, record, texts, separator);
      return true;
    }
    if (in.AtEnd()) return false;
  }
}

// Name and Remark go in unchanged, and a separator inside the Name is not marked, so reading the
// line back splits at the first separator.
void WriteAscRecord(OutputFile& out, const PoiRecord& record, CoordTextForm form, char separator) {
  std::string& b = out.Buffer();
  AppendCoordinate(b, record.x(), form.precision, form.decimals);
  b += kCoordGap;
  AppendCoordinate(b, record.y(), form.precision, form.decimals);
  b += kCoordGap;
  b.push_back(kQuote);
  b += record.text(TextField::Name);
  b.push_back(separator);
  b += record.text(TextField::Remark);
  b.push_back(kQuote);
  b += "\r\n";
  out.RecordDone();
}

namespace {

class AscReader final : public RecordReader {
 public:
  explicit AscReader(InputFile& in) : text_(in) {}
  bool Read(PoiRecord& record, const FormatSettings& settings) override {
    return ReadAscRecord(text_, record, settings.ascSeparator);
  }
  bool AtEnd() override { return text_.AtEnd(); }
  std::uint64_t LineNumber() const override { return text_.lineNumber(); }

 private:
  TextReader text_;
};

class AscWriter final : public RecordWriter {
 public:
  explicit AscWriter(OutputFile& out) : out_(out) {}
  void Write(const PoiRecord& record, const FormatSettings& settings) override {
    WriteAscRecord(out_, record, TextFormOf(settings.outputCoordForm), settings.ascSeparator);
  }

 private:
  OutputFile& out_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeAscReader(InputFile& in, const FormatSettings&, RunNotes&) {
  return std::make_unique<AscReader>(in);
}

std::unique_ptr<RecordWriter> MakeAscWriter(OutputFile& out, const FormatSettings&, RunNotes&) {
  return std::make_unique<AscWriter>(out);
}

}  // namespace poi
