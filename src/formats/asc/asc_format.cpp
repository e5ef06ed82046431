/*
 * Reads and writes ASC lines. The reader skips lines until one is long enough and not a comment,
 * takes X and Y from comma fields, and splits the quoted rest at the separator into Name and
 * Remark; the writer builds the same shape, ending in CR LF. AscReader and AscWriter take the
 * separator from FormatSettings on each call, and the writer checks each line it builds for
 * control characters.
 */
#include "formats/asc/asc_format.h"

#include "formats/lines/line_records.h"
#include "formats/lines/text_checks.h"
#include "formats/lines/text_fields.h"

namespace poi {
namespace {

constexpr std::size_t kShortLineLength = 10;
constexpr char kCommentMark = ';';
constexpr char kQuote = '"';
constexpr std::string_view kCoordGap = "  , ";

// The length counts characters, as the file has them: an umlaut is one.
bool IsDataLine(std::string_view line) {
  // An empty line stops at the size test, so front() is never reached on it.
  if (line.size() <= kShortLineLength || line.front() == kCommentMark) return false;
  // Byte counts settle most lines: UTF-8 needs at most four bytes per character, so over 40 bytes
  // means over 10 characters. Only lines of 11 to 40 bytes are counted; six two-byte umlauts are
  // 12 bytes but 6 characters, so such a line is skipped.
  return line.size() > 4 * kShortLineLength || CountCodePoints(line) > kShortLineLength;
}

void ReadCoordinate(std::string_view& rest, PoiRecord& record, Coord value, Coord copy) {
  double v = ParseCoordinate(TakeCommaField(rest));
  record.SetCoordShown(value, v);
  record.SetCoord(copy, v);
}

void ParseDataLine(std::string_view rest, PoiRecord& record, LineTexts& texts, char separator) {
  record.AssignText(TextField::Header, kDynamicPoiHeader);
  ReadCoordinate(rest, record, Coord::X, Coord::X2);
  ReadCoordinate(rest, record, Coord::Y, Coord::Y2);
  // Everything up to and including the first quote is dropped; without a quote, the Name starts
  // right after Y's comma.
  std::size_t q = rest.find(kQuote);
  if (q != std::string_view::npos) rest.remove_prefix(q + 1);
  // The last character of the line is taken for the closing quote and
  // dropped, whatever it is; files in the wild rely on exactly this.
  std::size_t s = rest.find(separator);
  if (s == std::string_view::npos) {
    texts.Set(TextField::Name, DropLast(rest));
    return;
  }
  // With ';', a rest of Hotel;Bar" gives Name Hotel and Remark Bar; without a separator the Remark
  // stays as cleared.
  texts.Set(TextField::Name, rest.substr(0, s));
  rest.remove_prefix(s + 1);
  texts.Set(TextField::Remark, DropLast(rest));
}

}  // namespace

// Every line read is stored as Line, so at the input's end the record keeps the last one. The data
// test comes before AtEnd, so a data line that ends the file is still returned.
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

void WriteAscRecord(OutputFile& out, const PoiRecord& record, CoordTextForm form, char separator, TextOut& text) {
  AppendAscLine(out.Buffer(), record, form, separator, text);
  out.RecordDone();
}

// The two gaps, the two quotes and the separator alone make 11 characters, so the reader never
// skips a line written here as too short.
void AppendAscLine(std::string& b, const PoiRecord& record, CoordTextForm form, char separator, TextOut& text) {
  AppendCoordinate(b, record.x(), form.precision, form.decimals);
  b += kCoordGap;
  AppendCoordinate(b, record.y(), form.precision, form.decimals);
  b += kCoordGap;
  b.push_back(kQuote);
  text.Append(b, record.text(TextField::Name), TextField::Name);
  b.push_back(separator);
  text.Append(b, record.text(TextField::Remark), TextField::Remark);
  b.push_back(kQuote);
  b += "\r\n";
}

namespace {

class AscReader final : public LineRecordReader {
 public:
  using LineRecordReader::LineRecordReader;

  bool Read(PoiRecord& record, const FormatSettings& settings) override {
    return ReadAscRecord(text(), record, settings.ascSeparator);
  }
};

class AscWriter final : public LineRecordWriter {
 public:
  using LineRecordWriter::LineRecordWriter;

 private:
  void AppendLine(std::string& b, const PoiRecord& record, const FormatSettings& settings) override {
    AppendAscLine(b, record, TextFormOf(settings.outputCoordForm), settings.ascSeparator, text());
  }
  // Nothing in an ASC line is quoted or escaped: every control character
  // goes into the file as it is, a line end or Ctrl-Z included.
  void Check(std::string_view line, const PoiRecord& record) override {
    if (HasControlOr(line, '\x7F', '\x7F')) {
      CheckControlCharacters(record, {TextField::Name, TextField::Remark}, {}, notes());
    }
  }
};

}  // namespace

std::unique_ptr<RecordReader> MakeAscReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<AscReader>(in, settings, notes);
}

std::unique_ptr<RecordWriter> MakeAscWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<AscWriter>(out, settings, notes);
}

namespace {

constexpr std::string_view kSeparators[] = {";", "/"};
// The setter keeps only the first byte of the value, which works because each allowed value is a
// single character.
constexpr FormatOption kAscOptions[] = {
    {"--separator", OptionKind::OneOf, kSeparators, {},
     "Trennzeichen zwischen Name und Bemerkung in ASC (Vorgabe: ';')",
     [](FormatSettings& s, const OptionValue& v) { s.ascSeparator = v.text[0]; }},
};

}  // namespace

std::span<const FormatOption> AscOptions() { return kAscOptions; }

}  // namespace poi
