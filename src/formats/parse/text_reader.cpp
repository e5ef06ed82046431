#include "formats/parse/text_reader.h"

#include <cstdint>

#include "formats/parse/byte_scan.h"

namespace poi {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1A';

constexpr unsigned char kLineEnds[] = {kCr, kLf, kCtrlZ};

const char* FindLineEnd(const char* p, const char* end) { return FindAny(p, end, kLineEnds); }

}  // namespace

std::string_view TextReader::ReadLine() { return Decode(ReadRawLine()); }

std::string_view TextReader::Decode(std::string_view raw) {
  if (utf8_) {
    if (lineNumber_ == 1 && raw.starts_with(kUtf8ByteOrderMark)) raw.remove_prefix(kUtf8ByteOrderMark.size());
    CheckUtf8(raw, TextOrigin{{}, lineNumber_, 1});
    return raw;
  }
  if (IsAscii(raw)) return raw;
  decoded_.clear();
  AppendUtf8(decoded_, raw);
  return decoded_;
}

std::string_view TextReader::ReadRawLine() {
  ++lineNumber_;
  line_.clear();
  if (stopped_) return line_;
  bool spans = false;  // the line continues from an earlier buffer fill
  for (;;) {
    if (in_.Available().empty() && !in_.Fill()) return line_;
    std::string_view chunk = in_.Available();
    const char* stop = FindLineEnd(chunk.data(), chunk.data() + chunk.size());
    std::size_t length = static_cast<std::size_t>(stop - chunk.data());
    if (length == chunk.size()) {
      line_.append(chunk);
      in_.Consume(length);
      spans = true;
      continue;
    }
    // Most lines lie wholly in the buffer: hand out a view of it. The bytes
    // stay put until the next call, which is the earliest refill.
    std::string_view line = spans ? (line_.append(chunk.data(), length), std::string_view(line_))
                                  : chunk.substr(0, length);
    in_.Consume(length);
    const char end = *stop;
    if (end == kCtrlZ) {
      stopped_ = true;
      return line;
    }
    in_.Consume(1);
    if (end == kCr) {
      if (in_.Available().empty()) {
        // The LF may sit in the next fill, which overwrites the buffer.
        if (!spans) {
          line_.assign(line);
          line = line_;
        }
        if (!in_.Fill()) return line;
      }
      if (in_.Available().front() == kLf) in_.Consume(1);
    }
    return line;
  }
}

bool TextReader::AtEnd() {
  if (stopped_) return true;
  if (in_.AtEnd()) return true;
  if (in_.Available().front() == kCtrlZ) {
    stopped_ = true;
    return true;
  }
  return false;
}

}  // namespace poi
