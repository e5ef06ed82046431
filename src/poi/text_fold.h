#pragma once
// Names compared as people mean them: "Straße" is "STRASSE", "ΟΔΟΣ" is
// "οδος", and with accents stripped "Café" is "CAFE". Full Unicode case
// folding, from utf8proc, with a fast path for the ASCII that most names
// are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace poi {

class TextFolder {
 public:
  // The folded, composed form of a UTF-8 text: case folded (ß as ss), and
  // with `stripAccents` without combining marks (é as e). Characters that
  // show nothing (zero-width spaces, direction marks) are dropped. A text
  // that is no UTF-8 is its own fold. The view stays valid until the next
  // call.
  std::string_view Fold(std::string_view utf8, bool stripAccents = false);

 private:
  std::vector<std::int32_t> codes_;
  std::string folded_;
};

}  // namespace poi
