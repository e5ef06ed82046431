// The DAT reader over any bytes, record by record until the end test, as
// the run reads a file. Each record read is written with the DAT writer and
// read back: the same texts (an empty one as a blank) and the doubles bit
// for bit, in exactly the bytes the layout gives.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/dat/dat_format.h"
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

constexpr TextField kDatTexts[] = {TextField::Header, TextField::Name,   TextField::Remark,
                                   TextField::HouseNumber, TextField::Street, TextField::City,
                                   TextField::Extra7, TextField::PostCode, TextField::Extra9};
constexpr Coord kCoords[] = {Coord::X, Coord::Y, Coord::X2, Coord::Y2};

void CheckWrittenRecord(const PoiRecord& record, poi::InputFile& in) {
  static poi::fuzz::MemoryFile written("dat-out");
  static poi::OutputFile out;
  out.Create(written.path());
  poi::WriteDatRecord(out, record, poi::fuzz::Cp1252Out());
  // The texts are UTF-8 in the record and Windows-1252 in the file.
  static std::string scratch;
  std::size_t expectedSize = 8 + 32 + 16;
  for (TextField f : kDatTexts) {
    const std::size_t size = poi::fuzz::Cp1252Out().Cp1252(record.text(f), f, scratch).size();
    expectedSize += 2 * (std::max<std::size_t>(size, 1) + 1);
  }
  out.Close();
  Check(written.Size() == expectedSize, "record size");

  in.Open(written.path());
  PoiRecord back;
  poi::ReadDatRecord(in, back);
  Check(in.AtEnd(), "a written record reads back as more than one");
  for (TextField f : kDatTexts) {
    const std::string& text = record.text(f);
    Check(back.text(f) == (text.empty() ? std::string(" ") : text), "a text changed on its way back", text);
  }
  for (Coord c : kCoords) {
    Check(std::bit_cast<std::uint64_t>(back.coord(c)) == std::bit_cast<std::uint64_t>(record.coord(c)),
          "a double changed on its way back");
  }
  in.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static poi::fuzz::MemoryFile file("dat-in");
  static poi::fuzz::Readers readers, writtenReaders;
  file.Set(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  poi::InputFile& in = readers.For(data[0]);
  in.Open(file.path());

  PoiRecord record;
  std::size_t records = 0;
  while (!in.AtEnd()) {
    record.Clear();
    ++records;
    try {
      poi::ReadDatRecord(in, record);
    } catch (const poi::FloatInvalidError&) {
      continue;  // a signalling NaN: the run would end here; read on
    }
    for (TextField f : kDatTexts) {
      Check(record.text(f).find('\0') == std::string::npos, "a zero byte in a text");
    }
    CheckWrittenRecord(record, writtenReaders.For(data[0]));
  }
  in.Close();
  // Every record takes at least one byte, so the loop ends.
  Check(records <= size, "more records than bytes");
  return 0;
}
