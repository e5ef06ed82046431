#include "formats/csv/csv_format.h"

#include <algorithm>
#include <string>

#include "formats/lines/line_records.h"
#include "formats/lines/text_checks.h"
#include "formats/lines/text_fields.h"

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

constexpr int kCsvFieldCount = 8;

}  // namespace

int ReadCsvRecord(TextReader& in, PoiRecord& record) {
  std::string_view rest = in.ReadLine();
  LineTexts texts(record, rest);
  texts.Set(TextField::Line, rest);
  record.AssignText(TextField::Header, kDynamicPoiHeader);
  if (!rest.empty() && rest.front() == kQuote) {
    texts.Set(TextField::Name, TakeQuotedName(rest));
  } else {
    texts.Set(TextField::Name, TakeCommaField(rest));
  }
  // Six commas after the Name separate the eight fields. Once one is
  // missing, no comma is left: a comma after Street means there was none
  // missing before it.
  const std::string_view afterName = rest;
  texts.Set(TextField::Remark, TakeCommaField(rest));
  ReadCoordinate(rest, record, Coord::X, Coord::X2);
  ReadCoordinate(rest, record, Coord::Y, Coord::Y2);
  texts.Set(TextField::PostCode, TakeCommaField(rest));
  texts.Set(TextField::City, TakeCommaField(rest));
  const char* const beforeStreet = rest.data();
  texts.Set(TextField::Street, TakeCommaField(rest));
  // HouseNumber is the whole rest of the line, further commas included.
  texts.Set(TextField::HouseNumber, rest);
  if (rest.data() != beforeStreet && std::find(rest.begin(), rest.end(), ',') == rest.end()) return kCsvFieldCount;
  return 2 + static_cast<int>(std::count(afterName.begin(), afterName.end(), ','));
}

void WriteCsvRecord(OutputFile& out, const PoiRecord& record, CoordTextForm form, TextOut& text) {
  AppendCsvLine(out.Buffer(), record, form, text);
  out.RecordDone();
}

void AppendCsvLine(std::string& b, const PoiRecord& record, CoordTextForm form, TextOut& text) {
  const std::string& name = record.text(TextField::Name);
  // A comma would cut the Name short when the line is read back; the
  // reader takes a quoted Name whole, so such a Name is quoted. One that
  // holds a double quote itself cannot be quoted and is written as it is.
  const bool quote = name.find(',') != std::string::npos && name.find(kQuote) == std::string::npos;
  if (quote) b.push_back(kQuote);
  text.Append(b, name, TextField::Name);
  if (quote) b.push_back(kQuote);
  b.push_back(',');
  text.Append(b, record.text(TextField::Remark), TextField::Remark);
  b.push_back(',');
  AppendCoordinate(b, record.x(), form.precision, form.decimals);
  b.push_back(',');
  AppendCoordinate(b, record.y(), form.precision, form.decimals);
  for (TextField f : {TextField::PostCode, TextField::City, TextField::Street, TextField::HouseNumber}) {
    b.push_back(',');
    text.Append(b, record.text(f), f);
  }
  b += "\r\n";
}

namespace {

class CsvReader final : public LineRecordReader {
 public:
  using LineRecordReader::LineRecordReader;

  bool Read(PoiRecord& record, const FormatSettings&) override {
    const int fields = ReadCsvRecord(text(), record);
    if (fields != kCsvFieldCount) {
      notes().Warn(Warning::CsvFieldCount, [fields] {
        return std::string("Die Zeile hat ").append(std::to_string(fields)).append(" statt 8 Felder; ")
            .append(fields < kCsvFieldCount ? "die Felder verschieben sich"
                                            : "die Hausnummer nimmt den Rest der Zeile auf");
      });
    }
    return true;
  }
};

class CsvWriter final : public LineRecordWriter {
 public:
  using LineRecordWriter::LineRecordWriter;

 private:
  void AppendLine(std::string& b, const PoiRecord& record, const FormatSettings& settings) override {
    AppendCsvLine(b, record, TextFormOf(settings.outputCoordForm), text());
  }
  void Check(std::string_view line, const PoiRecord& record) override {
    if (!CsvLineIsPlain(line)) CheckCsvTexts(record, notes());
  }
};

}  // namespace

std::unique_ptr<RecordReader> MakeCsvReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<CsvReader>(in, settings, notes);
}

std::unique_ptr<RecordWriter> MakeCsvWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<CsvWriter>(out, settings, notes);
}

}  // namespace poi
