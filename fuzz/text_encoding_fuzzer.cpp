// The encoding edge over any bytes. The first byte picks the policy and where
// the text is cut for the prefix check; the rest is taken as UTF-8 and as
// Windows-1252:
// - as UTF-8 under the policy: an EncodingError exactly when the text is
//   malformed (or, under Error, holds a character Windows-1252 lacks);
//   otherwise Windows-1252 whose UTF-8 form converts back to the same bytes
//   with nothing replaced, and with nothing replaced the input itself;
// - as Windows-1252: to UTF-8 and back unchanged;
// - as WTF-8: well-formed UTF-8 always converts to UTF-16, and whatever
//   converts comes back as the same bytes;
// - every cut of well-formed UTF-8 is a valid prefix.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "poi/errors.h"
#include "poi/text_encoding.h"

namespace {

using poi::Unmappable;
using poi::fuzz::Check;

constexpr Unmappable kPolicies[] = {Unmappable::Error, Unmappable::Replace, Unmappable::Translit};

void CheckToCp1252(std::string_view text, Unmappable policy, bool valid) {
  poi::Utf8ToCp1252 convert(policy);
  std::string out = "<";
  try {
    convert.Append(out, text, {"Name", 1, 1});
  } catch (const poi::EncodingError& e) {
    Check(e.malformed() ? !valid : valid && policy == Unmappable::Error, "error without cause", e.what());
    // A stray continuation byte starts no character, hence the + 1.
    Check(e.column() >= 1 && e.column() <= poi::CountCodePoints(text) + 1, "error column outside the text");
    Check(!e.malformed() || text.find(static_cast<char>(e.byte())) != std::string_view::npos,
          "the named byte is not in the text");
    Check(out.size() >= 1 && out[0] == '<', "text before the appended part changed");
    return;
  }
  Check(valid, "malformed UTF-8 accepted", text);
  Check(out[0] == '<', "text before the appended part changed");
  const std::string cp1252 = out.substr(1);
  const std::string utf8 = poi::Cp1252ToUtf8(cp1252);
  poi::Utf8ToCp1252 again;
  std::string back;
  again.Append(back, utf8, {});
  Check(back == cp1252, "output does not come back through UTF-8", cp1252);
  Check(again.replaced() == 0, "the code page's own characters counted as replaced");
  if (convert.replaced() == 0) Check(utf8 == text, "nothing replaced, yet the text changed", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const unsigned char selector = data[0];

  bool multiByte = false;
  const bool valid = poi::IsValidUtf8(text, &multiByte);
  CheckToCp1252(text, kPolicies[selector % 3], valid);

  std::string back;
  poi::Utf8ToCp1252 strict;
  strict.Append(back, poi::Cp1252ToUtf8(text), {});
  Check(back == text && strict.replaced() == 0, "Windows-1252 does not come back through UTF-8", text);

  try {
    const std::u16string utf16 = poi::Utf8ToUtf16(text);
    Check(poi::Utf16ToUtf8(utf16) == text, "WTF-8 does not come back through UTF-16", text);
  } catch (const poi::EncodingError&) {
    Check(!valid, "well-formed UTF-8 refused for UTF-16", text);
  }

  if (valid) {
    const std::size_t cut = text.empty() ? 0 : selector % (text.size() + 1);
    Check(poi::IsValidUtf8Prefix(text.substr(0, cut)), "a cut of valid UTF-8 is no valid prefix", text);
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    Check(multiByte == !ascii, "multi-byte flag wrong", text);
  } else {
    Check(!poi::IsValidUtf8Prefix(std::string(text) + "x"), "malformed text followed by ASCII is a valid prefix");
  }
  return 0;
}
