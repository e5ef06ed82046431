// Any bytes that start like XML or JSON, as an .osm file or the query
// service's answer, read as the run reads it, record by record until the
// end or the first error. The first byte chooses the read buffer's size,
// the policy for characters beyond Windows-1252, the tag filter and, for
// JSON, --areas. Only XML and JSON are fed, through our own readers; XML's
// areas, compressed files and PBF, libosmium's work with worker threads
// that take milliseconds to hand over, are left to the tests. Each POI read must lie
// on the globe, and one with a name must come back bit for bit from the OSM
// writer and reader.

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/format_settings.h"
#include "formats/osm/osm_format.h"
#include "formats/run_notes.h"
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
using poi::fuzz::SameBits;

constexpr TextField kTexts[] = {TextField::Header,      TextField::Name,   TextField::Remark,
                                TextField::HouseNumber, TextField::Street, TextField::City,
                                TextField::Extra7,      TextField::PostCode, TextField::Extra9};

void CheckWrittenNode(const PoiRecord& record) {
  if (record.text(TextField::Name).empty()) return;  // nothing would select it again
  static poi::fuzz::MemoryFile written("osm-out");
  static poi::InputFile in;
  poi::FormatSettings settings;
  poi::RunNotes notes;
  {
    poi::OutputFile out;
    out.Create(written.path());
    auto writer = poi::MakeOsmWriter(out, settings, notes);
    writer->Begin(settings);
    try {
      writer->Write(record, settings);
    } catch (const poi::PoiError&) {
      return;  // a text too long for a tag, or a position off the globe
    }
    writer->End(settings);
    out.Close();
  }
  in.Open(written.path());
  auto reader = poi::MakeOsmReader(in, settings, notes);
  reader->Begin();
  PoiRecord back;
  back.Clear();
  Check(reader->Read(back, settings), "a written node was not read back");
  for (TextField f : kTexts) Check(back.text(f) == record.text(f), "a text changed on its way back", record.text(f));
  for (Coord c : {Coord::X, Coord::Y, Coord::X2, Coord::Y2}) {
    Check(SameBits(back.coord(c), record.coord(c)), "a coordinate changed on its way back");
  }
  back.Clear();
  Check(!reader->Read(back, settings), "one node came back as two");
  reader->End();
  in.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Only what reads as XML or JSON: other bytes go to libosmium's PBF and
  // gzip readers, whose worker threads are libosmium's own work and take
  // milliseconds per file.
  std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || (body[first] != '<' && body[first] != '{')) return 0;
  const bool json = body[first] == '{';
  static poi::fuzz::MemoryFile file("osm-in");
  static poi::fuzz::Readers readers;
  const std::uint8_t choice = data[0];
  file.Set(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  poi::InputFile& in = readers.For(choice);
  in.Open(file.path());

  poi::FormatSettings settings;
  settings.unmappable = static_cast<poi::Unmappable>((choice >> 3) % 3);
  if (choice & 0x20) settings.osmTags = "amenity=*,shop=bakery|kiosk";
  settings.areas = json && (choice & 0x40) != 0;
  poi::RunNotes notes;

  PoiRecord record;
  std::uint64_t records = 0;
  try {
    auto reader = poi::MakeOsmReader(in, settings, notes);
    reader->Begin();
    while (!reader->AtEnd()) {
      record.Clear();
      if (!reader->Read(record, settings)) break;
      ++records;
      Check(std::fabs(record.x()) <= 180 + 1e-7 && std::fabs(record.y()) <= 90 + 1e-7, "a POI off the globe");
      CheckWrittenNode(record);
    }
    reader->End();
  } catch (const poi::PoiError&) {
    // A damaged file ends the run; what came before it was checked.
  }
  in.Close();
  Check(records <= size, "more records than bytes");
  return 0;
}
