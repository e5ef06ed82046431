#pragma once
// Line reading for the CSV and ASC formats. A line ends at CR, CR LF or a
// lone LF; the input ends at the end of the file or at the first Ctrl-Z,
// which is never consumed.

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/run_notes.h"
#include "io/input_file.h"
#include "poi/text_encoding.h"

namespace poi {

class TextReader {
 public:
  explicit TextReader(InputFile& in) : in_(in) {}

  // Reads the next line without its line end. At the end of the input the
  // line is empty. The view stays valid until the next ReadLine() or AtEnd().
  std::string_view ReadLine();

  // True when nothing is left before the end of the file or a Ctrl-Z.
  bool AtEnd();

  // Number of lines read so far: the line number of the last line read.
  std::uint64_t lineNumber() const { return lineNumber_; }

  // From now on the input is UTF-8, and each line is handed out in
  // Windows-1252; a byte order mark before the first line is skipped.
  // Characters that the policy replaces are counted in notes. A line that
  // cannot be converted raises EncodingError with its line and column.
  void DecodeUtf8(Unmappable policy, RunNotes& notes);

 private:
  std::string_view ReadRawLine();
  std::string_view Decode(std::string_view raw);

  InputFile& in_;
  std::string line_;
  Utf8ToCp1252 decoder_;
  RunNotes* decodeNotes_ = nullptr;  // set while decoding UTF-8
  std::string decoded_;
  std::uint64_t lineNumber_ = 0;
  bool stopped_ = false;  // a Ctrl-Z ends the input for good
};

}  // namespace poi
