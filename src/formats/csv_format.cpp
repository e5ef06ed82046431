#include "formats/csv_format.h"

#include "formats/text_fields.h"

namespace poi {
namespace {

constexpr char kQuote = '"';

// A quoted Name runs to the next double quote anywhere in the line, and
// exactly one character after that quote is skipped, whatever it is: files
// in the wild have "Name" followed by a blank or another character there.
std::string_view TakeQuotedName(std::string_view& rest) {
  rest.remove_prefix(1);  // the opening quote
  std::size_t q = rest.find(kQuote);
  if (q == std::string_view::npos) {
    rest.remove_prefix(rest.empty() ? 0 : 1);
    return {};
  }
  std::string_view name = rest.substr(0, q);
  rest.remove_prefix(std::min(q + 2, rest.size()));
  return name;
}

void ReadCoordinate(std::string_view& rest, PoiRecord& record, Coord value, Coord copy) {
  std::string_view text = TakeCommaField(rest);
  double v = ParseCoordinate(text);
  record.SetCoordShown(value, v);
  record.SetCoord(copy, v);
}

}  // namespace

void ReadCsvRecord(TextReader& in, PoiRecord& record) {
  std::string_view rest = in.ReadLine();
  LineTexts texts(record, rest);
  texts.Set(TextField::Line, rest);
  record.AssignText(TextField::Header, kDynamicPoiHeader);
  if (!rest.empty() && rest.front() == kQuote) {
    texts.Set(TextField::Name, TakeQuotedName(rest));
  } else {
    texts.Set(TextField::Name, TakeCommaField(rest));
  }
  texts.Set(TextField::Remark, TakeCommaField(rest));
  ReadCoordinate(rest, record, Coord::X, Coord::X2);
  ReadCoordinate(rest, record, Coord::Y, Coord::Y2);
  texts.Set(TextField::PostCode, TakeCommaField(rest));
  texts.Set(TextField::City, TakeCommaField(rest));
  texts.Set(TextField::Street, TakeCommaField(rest));
  // HouseNumber is the whole rest of the line, further commas included.
  texts.Set(TextField::HouseNumber, rest);
}

void WriteCsvRecord(OutputFile& out, const PoiRecord& record, CoordTextForm form) {
  std::string& b = out.Buffer();
  const std::string& name = record.text(TextField::Name);
  // A comma would cut the Name short when the line is read back; the
  // reader takes a quoted Name whole, so such a Name is quoted. One that
  // holds a double quote itself cannot be quoted and is written as it is.
  const bool quote = name.find(',') != std::string::npos && name.find(kQuote) == std::string::npos;
  if (quote) b.push_back(kQuote);
  b += name;
  if (quote) b.push_back(kQuote);
  b.push_back(',');
  b += record.text(TextField::Remark);
  b.push_back(',');
  AppendCoordinate(b, record.x(), form.precision, form.decimals);
  b.push_back(',');
  AppendCoordinate(b, record.y(), form.precision, form.decimals);
  b.push_back(',');
  b += record.text(TextField::PostCode);
  b.push_back(',');
  b += record.text(TextField::City);
  b.push_back(',');
  b += record.text(TextField::Street);
  b.push_back(',');
  b += record.text(TextField::HouseNumber);
  b += "\r\n";
  out.RecordDone();
}

namespace {

class CsvReader final : public RecordReader {
 public:
  explicit CsvReader(InputFile& in) : text_(in) {}
  bool Read(PoiRecord& record, const FormatSettings&) override {
    ReadCsvRecord(text_, record);
    return true;
  }
  bool AtEnd() override { return text_.AtEnd(); }
  std::uint64_t LineNumber() const override { return text_.lineNumber(); }

 private:
  TextReader text_;
};

class CsvWriter final : public RecordWriter {
 public:
  explicit CsvWriter(OutputFile& out) : out_(out) {}
  void Write(const PoiRecord& record, const FormatSettings& settings) override {
    WriteCsvRecord(out_, record, TextFormOf(settings.outputCoordForm));
  }

 private:
  OutputFile& out_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeCsvReader(InputFile& in, const FormatSettings&, RunNotes&) {
  return std::make_unique<CsvReader>(in);
}

std::unique_ptr<RecordWriter> MakeCsvWriter(OutputFile& out, const FormatSettings&, RunNotes&) {
  return std::make_unique<CsvWriter>(out);
}

}  // namespace poi
