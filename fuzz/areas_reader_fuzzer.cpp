// Areas as --areas reads them: OSM XML through libosmium's assembler and
// our point inside, GeoJSON and KML through their own outlines. The first
// byte picks what the rest is:
// - 0-1: OSM XML made from the bytes: a few nodes on a small grid (some of
//   them left out), ways with any refs, closed or not, relations of any
//   type with way members of any role, so that rings are open, cross
//   themselves, double back and miss their nodes far more often than
//   mutated XML would make them;
// - 2: the bytes as OSM XML (only what starts like XML: other bytes would
//   go to libosmium's PBF reader);
// - 3: the bytes as GeoJSON; 4: as KML.
// Its next bits pick the read buffer's size and, for OSM, the tag filter.
// Every POI must lie on the globe; a run ends with its records or a
// PoiError, never otherwise.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/format_settings.h"
#include "formats/format_table.h"
#include "formats/osm/osm_format.h"
#include "formats/run_notes.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "io/input_file.h"
#include "poi/errors.h"
#include "poi/poi_record.h"

namespace {

using poi::fuzz::Check;

// The bytes read one at a time, zero past their end.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned Next() { return pos_ < size_ ? data_[pos_++] : 0; }
  bool AtEnd() const { return pos_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

constexpr int kNodes = 16;
constexpr const char* kRoles[] = {"outer", "inner", "", "outer"};
constexpr const char* kTypes[] = {"multipolygon", "boundary", "route", "multipolygon"};

void AddTags(std::string& xml, unsigned bits, const char* name) {
  if (bits & 1) xml.append("<tag k='name' v='").append(name).append("'/>");
  if (bits & 2) xml.append("<tag k='amenity' v='cafe'/>");
  if (bits & 4) xml.append("<tag k='area' v='no'/>");
}

std::string OsmOfBytes(Bytes& in) {
  std::string xml = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n";
  // Nodes on a grid of 16 x 16 steps of 0.001 degrees; a zero byte leaves
  // the node out, so that the ways that use it miss it.
  for (int id = 1; id <= kNodes; ++id) {
    const unsigned at = in.Next();
    if (at == 0) continue;
    xml.append("<node id='").append(std::to_string(id)).append("' lat='0.0").append(std::to_string(10 + at / 16));
    xml.append("' lon='0.0").append(std::to_string(10 + at % 16)).append("'>");
    AddTags(xml, at & 1, "n");
    xml.append("</node>\n");
  }
  const unsigned ways = in.Next() % 8;
  for (unsigned w = 1; w <= ways; ++w) {
    xml.append("<way id='").append(std::to_string(100 + w)).append("'>");
    const unsigned head = in.Next();
    const unsigned count = head % 10;
    unsigned first = 0;
    for (unsigned i = 0; i < count; ++i) {
      // Refs up to 19: some nodes never exist. The high bit closes the
      // way on its first node.
      unsigned ref = in.Next() % 20;
      if (i == 0) first = ref;
      if (i + 1 == count && (head & 0x80)) ref = first;
      xml.append("<nd ref='").append(std::to_string(ref)).append("'/>");
    }
    AddTags(xml, head >> 4, "w");
    xml.append("</way>\n");
  }
  const unsigned relations = in.Next() % 4;
  for (unsigned r = 1; r <= relations; ++r) {
    xml.append("<relation id='").append(std::to_string(200 + r)).append("'>");
    const unsigned head = in.Next();
    for (unsigned m = 0; m < head % 6; ++m) {
      const unsigned member = in.Next();
      // Mostly ways, some missing; now and then a node or a relation.
      const char* type = (member & 0xC0) == 0xC0 ? ((member & 0x20) ? "relation" : "node") : "way";
      xml.append("<member type='").append(type).append("' ref='").append(std::to_string(100 + member % 10));
      xml.append("' role='").append(kRoles[(member >> 4) % 4]).append("'/>");
    }
    xml.append("<tag k='type' v='").append(kTypes[(head >> 3) % 4]).append("'/>");
    AddTags(xml, head >> 5, "r");
    xml.append("</relation>\n");
  }
  return xml.append("</osm>\n");
}

bool StartsLikeXml(std::string_view body) {
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && body[first] == '<';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const unsigned mode = choice % 5;
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (mode <= 1) {
    Bytes bytes(data + 1, size - 1);
    body = OsmOfBytes(bytes);
  } else if (mode == 2 && !StartsLikeXml(body)) {
    return 0;
  }
  static poi::fuzz::MemoryFile file("areas-in");
  static poi::fuzz::Readers readers;
  file.Set(body);
  poi::InputFile& in = readers.For(choice / 5);

  poi::FormatSettings settings;
  settings.areas = true;
  settings.unmappable = poi::Unmappable::Replace;
  settings.gpxPoints = poi::kGpxWaypoints;
  if (choice & 0x80) settings.osmTags = "amenity=*";
  poi::RunNotes notes;
  try {
    // Opening unpacks what starts like a packed file, and may fail.
    in.Open(file.path());
    std::unique_ptr<poi::RecordReader> reader =
        mode <= 2 ? poi::MakeOsmReader(in, settings, notes)
                  : poi::FormatNamed(mode == 3 ? "geojson" : "kml")->makeReader(in, settings, notes);
    reader->Begin();
    poi::PoiRecord record;
    while (!reader->AtEnd()) {
      record.Clear();
      if (!reader->Read(record, settings)) break;
      Check(std::isfinite(record.x()) && std::isfinite(record.y()), "an area's point is no number");
      if (mode <= 2) {
        Check(std::fabs(record.x()) <= 180 + 1e-7 && std::fabs(record.y()) <= 90 + 1e-7, "a POI off the globe");
      }
    }
    reader->End();
  } catch (const poi::PoiError&) {
    // A damaged file ends the run; what came before it was checked.
  }
  in.Close();
  return 0;
}
