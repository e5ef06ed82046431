/*
 * Reads text lines from the input, where CR, LF or CR LF ends a line and a Ctrl-Z ends the input
 * for good. ReadLine gathers a line across buffer refills, AtEnd treats a waiting Ctrl-Z as the
 * end, and Restart clears the line count and that stop.
 */
#include "formats/text_reader.h"

namespace poi {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1A';

bool EndsLine(char c) { return c == kCr || c == kLf || c == kCtrlZ; }

}  // namespace

void TextReader::Restart() {
  lineNumber_ = 0;
  stopped_ = false;
}

std::string_view TextReader::ReadLine() {
  line_.clear();
  ++lineNumber_;
  if (stopped_) return line_;
  for (;;) {
    if (in_.Available().empty() && !in_.Fill()) return line_;
    std::string_view chunk = in_.Available();
    std::size_t i = 0;
    while (i < chunk.size() && !EndsLine(chunk[i])) ++i;
    line_.append(chunk.data(), i);
    in_.Consume(i);
    if (i == chunk.size()) continue;

    char end = chunk[i];
    if (end == kCtrlZ) {
      stopped_ = true;
      return line_;
    }
    in_.Consume(1);
    // CR LF is one line end, so a refill may be needed just to see whether an LF follows the CR.
    if (end == kCr && (!in_.Available().empty() || in_.Fill()) && in_.Available().front() == kLf) {
      in_.Consume(1);
    }
    return line_;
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
