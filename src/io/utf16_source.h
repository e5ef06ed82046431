#pragma once
// A text file in UTF-16, as spreadsheet programs save "Unicode text",
// handed on as UTF-8 block by block: the formats read UTF-8 only, and the
// file is never held whole.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "io/byte_stream.h"

namespace poi {

class Utf16Source final : public ByteSource {
 public:
  // `pending` holds UTF-16 bytes read from `rest` already (without the
  // byte order mark); `rest` gives the others.
  Utf16Source(std::string_view pending, std::unique_ptr<ByteSource> rest, bool bigEndian);

  std::size_t Read(char* buffer, std::size_t n) override;

 private:
  // Converts what raw_ holds into out_, keeping back an odd byte and a
  // lead surrogate whose partner has not come yet, unless the file ends.
  void Convert(bool atEnd);

  std::unique_ptr<ByteSource> rest_;
  bool bigEndian_;
  bool ended_ = false;
  std::string raw_;   // UTF-16 bytes not converted yet
  std::u16string units_;
  std::string out_;   // UTF-8 not handed out yet
  std::size_t outPos_ = 0;
};

}  // namespace poi
