#pragma once
// Line reading for the CSV and ASC formats. A line ends at CR, CR LF or a
// lone LF; the input ends at the end of the file or at the first Ctrl-Z,
// which is never consumed.

#include <cstdint>
#include <string>
#include <string_view>

#include "io/input_file.h"
#include "poi/text_encoding.h"

namespace poi {

class TextReader {
 public:
  explicit TextReader(InputFile& in) : in_(in) {}

  // Reads the next line without its line end, as UTF-8. At the end of the
  // input the line is empty. The view stays valid until the next ReadLine()
  // or AtEnd().
  std::string_view ReadLine();

  // True when nothing is left before the end of the file or a Ctrl-Z.
  bool AtEnd();

  // Number of lines read so far: the line number of the last line read.
  std::uint64_t lineNumber() const { return lineNumber_; }

  // The input is Windows-1252, as these files have been for decades, and
  // each line is converted, losing nothing. SetUtf8Input() says it is UTF-8
  // instead: a byte order mark before the first line is skipped, and a line
  // that is no UTF-8 raises EncodingError with its line and column.
  void SetUtf8Input() { utf8_ = true; }

 private:
  std::string_view ReadRawLine();
  std::string_view Decode(std::string_view raw);

  InputFile& in_;
  std::string line_;
  bool utf8_ = false;
  std::string decoded_;
  std::uint64_t lineNumber_ = 0;
  bool stopped_ = false;  // a Ctrl-Z ends the input for good
};

}  // namespace poi
