#pragma once
// Readers and writers as the run sees them: one object per open file, with
// a beginning and an end of the document around the records.

#include <cstdint>

#include "formats/format_settings.h"
#include "poi/poi_record.h"

namespace poi {

class RecordReader {
 public:
  virtual ~RecordReader() = default;

  // Reads whatever precedes the first record.
  virtual void Begin() {}
  // Reads the next record into the cleared record. False when the input
  // held no further record; the record may then still show the last line.
  virtual bool Read(PoiRecord& record, const FormatSettings& settings) = 0;
  // True when no record is left.
  virtual bool AtEnd() = 0;
  // The line of the input that the last record or failure came from, for
  // error reports; 0 where the format has no lines.
  virtual std::uint64_t LineNumber() const { return 0; }
  virtual void End() {}
};

class RecordWriter {
 public:
  virtual ~RecordWriter() = default;

  // Writes whatever precedes the first record.
  virtual void Begin(const FormatSettings&) {}
  virtual void Write(const PoiRecord& record, const FormatSettings& settings) = 0;
  // Writes whatever follows the last record. Also called after a failure,
  // so that the records written before it form a complete document.
  virtual void End(const FormatSettings&) {}
};

}  // namespace poi
