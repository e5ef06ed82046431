// The ASC reader over any bytes, with either separator, record by record
// until the end test, as the run reads a file. Each record read is checked,
// written with the ASC writer and read back.

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/asc/asc_format.h"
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

// The written line reads back with the same Name and Remark unless the Name
// holds the separator, which splits at its first occurrence.
void CheckWrittenLine(const PoiRecord& record, char separator) {
  static poi::fuzz::MemoryFile written("asc-out");
  static poi::OutputFile out;
  static poi::InputFile in;
  out.Create(written.path());
  poi::WriteAscRecord(out, record, poi::kLongLatTextForm, separator, poi::fuzz::Cp1252Out());
  out.Close();

  double x = 0, y = 0;
  if (record.text(TextField::Name).find(separator) != std::string::npos || !ReadsBackAs(record.x(), x) ||
      !ReadsBackAs(record.y(), y)) {
    return;
  }
  in.Open(written.path());
  poi::TextReader text(in);
  PoiRecord back;
  Check(poi::ReadAscRecord(text, back, separator), "a written line is no data line");
  Check(text.AtEnd(), "a written record is more than one line");
  Check(back.text(TextField::Name) == record.text(TextField::Name), "Name changed", record.text(TextField::Name));
  Check(back.text(TextField::Remark) == record.text(TextField::Remark), "Remark changed",
        record.text(TextField::Remark));
  Check(SameBits(back.x(), x) && SameBits(back.y(), y), "a coordinate changed on its way back");
}

void CheckRecord(const PoiRecord& r, bool found) {
  if (!found) {
    // No data line before the end: a cleared record apart from Line.
    Check(r.text(TextField::Header).empty() && r.text(TextField::Name).empty(), "texts of no record");
    Check(SameBits(r.x(), 0.0) && SameBits(r.y(), 0.0), "coordinates of no record");
    return;
  }
  Check(r.text(TextField::Header) == "Dynamic POI", "header");
  Check(std::isfinite(r.x()) && std::isfinite(r.y()), "a coordinate read is not finite");
  Check(SameBits(r.coord(Coord::X2), r.x()) && SameBits(r.coord(Coord::Y2), r.y()), "X2/Y2 are no copies");
  for (TextField f : {TextField::HouseNumber, TextField::Street, TextField::City, TextField::PostCode}) {
    Check(r.text(f).empty(), "a field that ASC does not hold is set");
  }
  poi::fuzz::CheckTextPrecision(r.x(), poi::kLongLatTextForm);
  poi::fuzz::CheckTextPrecision(r.y(), poi::kMercatorTextForm);
}

void ReadAll(const std::string& path, poi::InputFile& in, char separator, std::size_t size) {
  in.Open(path);
  poi::TextReader text(in);
  PoiRecord record;
  std::uint64_t lines = 0;
  while (!text.AtEnd()) {
    record.Clear();
    bool found = false;
    bool failed = false;
    try {
      found = poi::ReadAscRecord(text, record, separator);
    } catch (const poi::ConversionError&) {
      failed = true;  // the run would end here; the lines after it are read on
    } catch (const poi::FloatOverflowError&) {
      failed = true;
    }
    Check(text.lineNumber() > lines, "a record read no line");
    lines = text.lineNumber();
    if (!failed) {
      Check(found || text.AtEnd(), "no record, yet the input goes on");
      CheckRecord(record, found);
      if (found) CheckWrittenLine(record, separator);
    }
  }
  in.Close();
  Check(lines <= size + 1, "more lines than bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static poi::fuzz::MemoryFile file("asc-in");
  static poi::fuzz::Readers readers;
  file.Set(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  ReadAll(file.path(), readers.For(data[0]), ';', size);
  ReadAll(file.path(), readers.For(data[0]), '/', size);
  return 0;
}
