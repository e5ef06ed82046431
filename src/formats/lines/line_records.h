#pragma once
// The frame that the CSV and ASC readers and writers share: a text reader
// whose encoding is chosen before the first line, and a writer that appends
// a line in the file's encoding, looks at it, and takes it back when a
// warning or a character without a Windows-1252 form throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/format_settings.h"
#include "formats/lines/line_encoding.h"
#include "formats/parse/text_reader.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "formats/text_out.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "poi/poi_record.h"

namespace poi {

class LineRecordReader : public RecordReader {
 public:
  LineRecordReader(InputFile& in, const FormatSettings& settings, RunNotes& notes)
      : in_(in), text_(in), settings_(settings), notes_(notes) {}

  void Begin() override { ChooseLineEncoding(text_, in_, settings_, notes_); }
  bool AtEnd() override { return text_.AtEnd(); }
  std::uint64_t LineNumber() const override { return text_.lineNumber(); }

 protected:
  TextReader& text() { return text_; }
  RunNotes& notes() { return notes_; }

 private:
  InputFile& in_;
  TextReader text_;
  FormatSettings settings_;
  RunNotes& notes_;
};

class LineRecordWriter : public RecordWriter {
 public:
  LineRecordWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes)
      : out_(out), notes_(notes), text_(settings.encoding == TextEncoding::Utf8, settings.unmappable, notes) {}

  void Write(const PoiRecord& record, const FormatSettings& settings) final {
    std::string& b = out_.Buffer();
    const std::size_t from = b.size();
    try {
      AppendLine(b, record, settings);
      Check(std::string_view(b).substr(from, b.size() - from - kLineEnd.size()), record);
    } catch (...) {
      // A character without a Windows-1252 form, or a warning under
      // --strict: the line is not written at all.
      b.resize(from);
      throw;
    }
    out_.RecordDone();
  }

 protected:
  static constexpr std::string_view kLineEnd = "\r\n";

  // Appends the record's line, ending with kLineEnd.
  virtual void AppendLine(std::string& b, const PoiRecord& record, const FormatSettings& settings) = 0;
  // Warns about what the line, given without its end, will not keep.
  virtual void Check(std::string_view line, const PoiRecord& record) = 0;

  RunNotes& notes() { return notes_; }
  TextOut& text() { return text_; }

 private:
  OutputFile& out_;
  RunNotes& notes_;
  TextOut text_;
};

}  // namespace poi
