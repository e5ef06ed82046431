// The CSV reader over any bytes, record by record until the end test, as
// the run reads a file. Each record read is checked, written with the CSV
// writer and, where the line can hold it, read back unchanged.

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/csv/csv_format.h"
#include "formats/parse/text_reader.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "poi/errors.h"
#include "poi/poi_record.h"

namespace {

using poi::Coord;
using poi::PoiRecord;
using poi::TextField;
using poi::fuzz::Check;
using poi::fuzz::ReadsBackAs;
using poi::fuzz::SameBits;

constexpr TextField kCsvTexts[] = {TextField::Name,     TextField::Remark, TextField::PostCode,
                                   TextField::City,     TextField::Street, TextField::HouseNumber};

// A line written for the record reads back as the same record unless one
// of the comma-cut fields holds a comma itself, or the Name cannot be
// quoted for its comma, or starts with a quote of its own.
bool LineHoldsRecord(const PoiRecord& r) {
  const std::string& name = r.text(TextField::Name);
  const bool nameComma = name.find(',') != std::string::npos;
  const bool nameQuote = name.find('"') != std::string::npos;
  if ((nameComma && nameQuote) || (!name.empty() && name.front() == '"')) return false;
  for (TextField f : {TextField::Remark, TextField::PostCode, TextField::City, TextField::Street}) {
    if (r.text(f).find(',') != std::string::npos) return false;
  }
  return true;
}

void CheckWrittenLine(const PoiRecord& record) {
  static poi::fuzz::MemoryFile written("csv-out");
  static poi::OutputFile out;
  static poi::InputFile in;
  out.Create(written.path());
  poi::WriteCsvRecord(out, record, poi::kLongLatTextForm, poi::fuzz::Cp1252Out());
  out.Close();

  double x = 0, y = 0;
  if (!LineHoldsRecord(record) || !ReadsBackAs(record.x(), x) || !ReadsBackAs(record.y(), y)) return;
  in.Open(written.path());
  poi::TextReader text(in);
  PoiRecord back;
  poi::ReadCsvRecord(text, back);
  Check(text.AtEnd(), "a written record is more than one line");
  for (TextField f : kCsvTexts) Check(back.text(f) == record.text(f), "a text changed on its way back", record.text(f));
  Check(SameBits(back.x(), x) && SameBits(back.y(), y), "a coordinate changed on its way back");
}

void CheckRecord(const PoiRecord& r) {
  Check(r.text(TextField::Header) == "Dynamic POI", "header");
  Check(std::isfinite(r.x()) && std::isfinite(r.y()), "a coordinate read is not finite");
  Check(SameBits(r.coord(Coord::X2), r.x()) && SameBits(r.coord(Coord::Y2), r.y()), "X2/Y2 are no copies");
  Check(r.text(TextField::Extra7).empty() && r.text(TextField::Extra9).empty(), "Extra7/Extra9 set");
  const std::string& line = r.text(TextField::Line);
  Check(line.find_first_of("\r\n\x1a") == std::string::npos, "a line end inside the line", line);
  poi::fuzz::CheckTextPrecision(r.x(), poi::kLongLatTextForm);
  poi::fuzz::CheckTextPrecision(r.y(), poi::kMercatorTextForm);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static poi::fuzz::MemoryFile file("csv-in");
  static poi::fuzz::Readers readers;
  file.Set(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  poi::InputFile& in = readers.For(data[0]);
  in.Open(file.path());
  poi::TextReader text(in);

  PoiRecord record;
  std::uint64_t records = 0;
  while (!text.AtEnd()) {
    record.Clear();
    ++records;
    try {
      poi::ReadCsvRecord(text, record);
    } catch (const poi::ConversionError&) {
      continue;  // the run would end here; the lines after it are read on
    } catch (const poi::FloatOverflowError&) {
      continue;
    }
    // Every record takes exactly one line, so the loop ends.
    Check(text.lineNumber() == records, "a record took other than one line");
    CheckRecord(record);
    CheckWrittenLine(record);
  }
  in.Close();
  Check(records <= size, "more records than bytes");
  return 0;
}
