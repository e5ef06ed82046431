#pragma once
// Any bytes as a file of one of the map formats (GPX, KML, GeoJSON), read as
// the run reads it: record by record until the end test or the first error.
// Each record read is written with the same format and read back: the same
// texts and the same doubles bit for bit. The input's first byte picks the
// read buffer's size and the policy for unmappable characters.

#include <bit>
#include <cstdint>
#include <string_view>

#include "formats/format_table.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "poi/errors.h"

namespace poi::fuzz {

inline void CheckWrittenAndReadBack(const FileFormat& format, const PoiRecord& record) {
  static MemoryFile written("map-out");
  static OutputFile out;
  static InputFile in;
  FormatSettings settings;
  settings.gpxPoints = kGpxWaypoints;
  RunNotes notes;
  out.Create(written.path());
  {
    auto writer = format.makeWriter(out, settings, notes);
    writer->Begin(settings);
    try {
      writer->Write(record, settings);
    } catch (const PoiError&) {
      // A position that this format cannot hold: refused, nothing written.
      out.Abandon();
      return;
    }
    writer->End(settings);
  }
  out.Close();

  in.Open(written.path());
  auto reader = format.makeReader(in, settings, notes);
  PoiRecord back;
  back.Clear();
  Check(!reader->AtEnd() && reader->Read(back, settings), "a written record does not read back");
  Check(reader->AtEnd(), "one written record reads back as more");
  in.Close();
  for (std::size_t i = 0; i < kDatTextCount; ++i) {
    const auto f = static_cast<TextField>(i);
    Check(back.text(f) == record.text(f), "a text changed on its way back", record.text(f));
  }
  for (Coord c : {Coord::X, Coord::Y, Coord::X2, Coord::Y2}) {
    Check(SameBits(back.coord(c), record.coord(c)), "a coordinate changed on its way back");
  }
  Check(notes.replaced() == 0, "writing and reading back replaced a character");
}

inline int FuzzMapReader(std::string_view key, const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static MemoryFile file("map-in");
  static Readers readers;
  const FileFormat& format = *FormatNamed(key);
  file.Set(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  InputFile& in = readers.For(data[0]);

  FormatSettings settings;
  constexpr Unmappable kPolicies[] = {Unmappable::Error, Unmappable::Replace, Unmappable::Translit};
  settings.unmappable = kPolicies[(data[0] >> 4) % 3];
  settings.gpxPoints = kGpxWaypoints | kGpxRoutePoints | kGpxTrackPoints;
  RunNotes notes;
  try {
    // Packed bytes are unpacked as the file opens and the reader looks at
    // its start: damaged packing ends the run there already.
    in.Open(file.path());
    auto reader = format.makeReader(in, settings, notes);
    PoiRecord record;
    while (!reader->AtEnd()) {
      record.Clear();
      if (!reader->Read(record, settings)) break;
      CheckWrittenAndReadBack(format, record);
    }
  } catch (const PoiError&) {
    // The run would end here, with its message.
  }
  in.Close();
  return 0;
}

}  // namespace poi::fuzz
