// The table reader over any bytes, with settings that the input chooses,
// record by record until the end or the first error, as the run reads a
// file. The records read are written with the table writer in full
// precision, with the input's separator and encoding, and read back: the
// same texts, and the doubles bit for bit.

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/format_table.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "poi/errors.h"
#include "poi/poi_record.h"

namespace {

using poi::Coord;
using poi::FormatSettings;
using poi::PoiRecord;
using poi::TextField;
using poi::fuzz::Check;

constexpr std::size_t kMaxRecords = 64;

const poi::FileFormat& Table() { return *poi::FormatNamed("table"); }

// The second byte of the input: encoding, separator, --lenient and the
// policy for characters that Windows-1252 lacks.
FormatSettings SettingsOf(unsigned char b) {
  constexpr poi::TextEncoding kEncodings[] = {poi::TextEncoding::Unspecified, poi::TextEncoding::Cp1252,
                                              poi::TextEncoding::Utf8};
  constexpr char kSeparators[] = {0, ';', ',', '\t'};
  constexpr poi::Unmappable kPolicies[] = {poi::Unmappable::Error, poi::Unmappable::Replace,
                                           poi::Unmappable::Translit};
  FormatSettings s;
  s.encoding = kEncodings[b % 3];
  s.tableDelimiter = kSeparators[(b / 3) % 4];
  s.lenient = (b / 12) % 2 != 0;
  s.unmappable = kPolicies[(b / 24) % 3];
  return s;
}

void CheckRecord(const PoiRecord& r) {
  for (std::size_t f = 0; f < poi::kDatTextCount; ++f) {
    const std::string& text = r.text(static_cast<TextField>(f));
    Check(text.find('\0') == std::string::npos, "a zero byte in a text", text);
  }
  Check(r.text(TextField::Line).empty(), "a table shows no raw line");
  Check(r.CoordText(Coord::X) != "" && r.CoordText(Coord::Y2) != "", "a coordinate is not shown");
}

// Writes the records as a table, with the separator and encoding of the
// input's settings, reads it back and compares.
void CheckWrittenTable(const std::vector<PoiRecord>& records, const FormatSettings& chosen) {
  static poi::fuzz::MemoryFile written("table-out");
  static poi::OutputFile out;
  static poi::InputFile in;
  FormatSettings s;
  s.fullPrecision = true;
  s.tableDelimiter = chosen.tableDelimiter;
  // Windows-1252 without a mark may look like UTF-8: it is said so.
  s.encoding = chosen.encoding == poi::TextEncoding::Cp1252 ? poi::TextEncoding::Cp1252 : poi::TextEncoding::Utf8;
  poi::RunNotes notes;
  out.Create(written.path());
  {
    auto writer = Table().makeWriter(out, s, notes);
    writer->Begin(s);
    for (const PoiRecord& r : records) writer->Write(r, s);
    writer->End(s);
  }
  out.Close();

  in.Open(written.path());
  auto reader = Table().makeReader(in, s, notes);
  reader->Begin();
  PoiRecord back;
  for (const PoiRecord& r : records) {
    Check(!reader->AtEnd(), "a written table reads back with fewer records");
    back.Clear();
    Check(reader->Read(back, s), "a written record does not read back");
    for (std::size_t f = 0; f < poi::kDatTextCount; ++f) {
      const std::string& text = r.text(static_cast<TextField>(f));
      Check(back.text(static_cast<TextField>(f)) == text, "a text changed on its way back", text);
    }
    for (std::size_t c = 0; c < poi::kCoordCount; ++c) {
      Check(std::bit_cast<std::uint64_t>(back.coord(static_cast<Coord>(c))) ==
                std::bit_cast<std::uint64_t>(r.coord(static_cast<Coord>(c))),
            "a double changed on its way back");
    }
  }
  Check(reader->AtEnd(), "a written table reads back with more records");
  reader.reset();
  in.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static poi::fuzz::MemoryFile file("table-in");
  static poi::fuzz::Readers readers;
  file.Set(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2));
  poi::InputFile& in = readers.For(data[0]);
  const FormatSettings settings = SettingsOf(data[1]);
  poi::RunNotes notes;
  std::unique_ptr<poi::RecordReader> reader;
  try {
    // Packed bytes are unpacked as the file opens: damaged packing ends the
    // run there already.
    in.Open(file.path());
    reader = Table().makeReader(in, settings, notes);
  } catch (const poi::PoiError&) {
    in.Close();
    return 0;
  }

  std::vector<PoiRecord> records;
  std::uint64_t lastLine = 0;
  try {
    reader->Begin();
    while (!reader->AtEnd() && records.size() < kMaxRecords) {
      PoiRecord record;
      record.Clear();
      if (!reader->Read(record, settings)) break;
      Check(reader->LineNumber() > lastLine, "rows do not move on through the lines");
      lastLine = reader->LineNumber();
      CheckRecord(record);
      records.push_back(std::move(record));
    }
    reader->End();
  } catch (const poi::PoiError&) {
    // The run ends at its first error; what came before it still counts.
  }
  reader.reset();
  in.Close();
  Check(records.size() <= size, "more records than bytes");
  CheckWrittenTable(records, settings);
  return 0;
}
