#include "io/utf16_source.h"

#include <algorithm>
#include <cstring>

#include "poi/text_encoding.h"

namespace poi {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

bool IsLead(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

}  // namespace

Utf16Source::Utf16Source(std::string_view pending, std::unique_ptr<ByteSource> rest, bool bigEndian)
    : rest_(std::move(rest)), bigEndian_(bigEndian), raw_(pending) {}

std::size_t Utf16Source::Read(char* buffer, std::size_t n) {
  while (outPos_ == out_.size()) {
    out_.clear();
    outPos_ = 0;
    if (ended_ && raw_.empty()) return 0;
    if (!ended_) {
      const std::size_t had = raw_.size();
      raw_.resize(had + kBlock);
      const std::size_t got = rest_->Read(raw_.data() + had, kBlock);
      raw_.resize(had + got);
      ended_ = got == 0;
    }
    Convert(ended_);
  }
  const std::size_t take = std::min(n, out_.size() - outPos_);
  std::memcpy(buffer, out_.data() + outPos_, take);
  outPos_ += take;
  return take;
}

void Utf16Source::Convert(bool atEnd) {
  const std::size_t count = raw_.size() / 2;
  units_.resize(count);
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw_.data());
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned hi = bytes[2 * i + (bigEndian_ ? 0 : 1)];
    const unsigned lo = bytes[2 * i + (bigEndian_ ? 1 : 0)];
    units_[i] = static_cast<char16_t>(hi << 8 | lo);
  }
  // A pair cut by the end of the block waits for its second half. At the
  // end of the file a lone lead surrogate and an odd byte stay as they
  // are: the one as its three bytes, which the reader's check of UTF-8
  // names, the other as U+FFFD.
  std::size_t usable = count;
  if (!atEnd && usable > 0 && IsLead(units_[usable - 1])) --usable;
  out_ = Utf16ToUtf8(std::u16string_view(units_.data(), usable));
  if (atEnd && raw_.size() % 2 != 0) out_ += "\xEF\xBF\xBD";
  raw_.erase(0, atEnd ? raw_.size() : usable * 2);
}

}  // namespace poi
