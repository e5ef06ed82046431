// The encoding edge over any bytes. The first byte picks the policy and where
// the text is cut for the prefix check; the rest is taken as UTF-8 and as
// Windows-1252:
// - as UTF-8 under the policy: an EncodingError naming the first malformed
//   sequence or, under Error, the first character Windows-1252 lacks, at
//   its column and after well-formed text only; otherwise Windows-1252 whose UTF-8 form converts back to the same bytes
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
    // The text before the column is well-formed; the error names what is there.
    std::size_t at = 0;
    for (std::uint64_t column = 1; column < e.column(); ++column) {
      char32_t cp;
      const std::size_t length = at < text.size() ? poi::DecodeUtf8Char(text, at, cp) : 0;
      Check(length > 0, "malformed text before the error's column", text);
      at += length;
    }
    Check(at < text.size(), "error column beyond the text", text);
    char32_t cp = 0;
    const std::size_t length = poi::DecodeUtf8Char(text, at, cp);
    if (e.malformed()) {
      Check(length == 0 && static_cast<unsigned char>(text[at]) == e.byte(), "wrong malformed byte", e.what());
    } else {
      Check(policy == Unmappable::Error, "unmappable error under a policy that replaces", e.what());
      Check(length > 0 && cp == e.codePoint() && poi::Cp1252Byte(cp) < 0, "wrong unmappable character", e.what());
    }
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
