#pragma once
// How the classic formats (DAT, CSV, ASC, and a table in Windows-1252) put
// the record's UTF-8 texts into their files: as Windows-1252, where a
// character that it lacks follows --unmappable (an error naming the field,
// '?', or its closest letters) and every replacement is counted. With
// --encoding utf-8 the line formats take the texts as they are.

#include <string>
#include <string_view>

#include "formats/format_settings.h"
#include "formats/run_notes.h"
#include "poi/poi_record.h"
#include "poi/text_encoding.h"

namespace poi {

class TextOut {
 public:
  TextOut(bool utf8, Unmappable policy, RunNotes& notes) : utf8_(utf8), decoder_(policy), notes_(notes) {}

  // Appends a field's text in the file's encoding.
  void Append(std::string& out, std::string_view text, TextField field) {
    if (utf8_ || encoding_detail::IsShortAscii(text)) {
      out.append(text);
    } else {
      AppendCp1252(out, text, field);
    }
  }

  // The text in Windows-1252: itself where it is ASCII, otherwise its
  // conversion in `scratch`.
  std::string_view Cp1252(std::string_view text, TextField field, std::string& scratch) {
    if (IsAscii(text)) return text;
    scratch.clear();
    AppendCp1252(scratch, text, field);
    return scratch;
  }

  bool utf8() const { return utf8_; }

 private:
  void AppendCp1252(std::string& out, std::string_view text, TextField field) {
    const std::uint64_t before = decoder_.replaced();
    decoder_.Append(out, text, TextOrigin{TextFieldName(field)});
    notes_.CountReplaced(decoder_.replaced() - before);
  }

  bool utf8_;
  Utf8ToCp1252 decoder_;
  RunNotes& notes_;
};

// Puts a Windows-1252 text into a field of the record as UTF-8.
inline void AssignCp1252(PoiRecord& record, TextField field, std::string_view cp1252) {
  record.BuildText(field, [cp1252](std::string& text) { AppendUtf8(text, cp1252); });
}

}  // namespace poi
